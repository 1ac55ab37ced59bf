#include "game/evaluation.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "game/judge.h"

namespace ttt {

namespace {

constexpr int NoBeating = 99;  // more opponent moves than any game has

// The boards that a game can reach, the marks of the two players apart by one at most,
// numbered densely by board number, so that what a walk remembers per position stays small;
// -1 for the others.
struct DenseBoards {
    std::vector<int> index = std::vector<int>(BoardNumbers, -1);
    int count = 0;
};

const DenseBoards& denseBoards() {
    static const DenseBoards dense = [] {
        DenseBoards boards;
        for (int number = 0; number < BoardNumbers; ++number) {
            const Board board = boardOfNumber(number);
            const int difference = marksOf(board, MarkTeacher) - marksOf(board, MarkLearner);
            if (difference >= -1 && difference <= 1) {
                boards.index[static_cast<std::size_t>(number)] = boards.count++;
            }
        }
        return boards;
    }();
    return dense;
}

// The value of a position for the side to move under perfect play, +1 a win, 0 a draw and
// -1 a loss, by a minimax search of the rest of the game that remembers every position: a
// won game scores the same however late it is won, as the teacher scores it.
class PerfectValues {
public:
    PerfectValues() : values_(2 * BoardNumbers, Unknown) {}

    int value(const Board& board, Mark mover) {
        const int slot = 2 * boardNumber(board) + (mover == MarkLearner ? 1 : 0);
        if (values_[static_cast<std::size_t>(slot)] != Unknown) {
            return values_[static_cast<std::size_t>(slot)];
        }
        const Mark other = mover == MarkLearner ? MarkTeacher : MarkLearner;
        int best = -1;
        for (int k = 0; k < CellCount && best < 1; ++k) {
            const BoardCell cell(k);
            if (markAt(board, cell) != MarkEmpty) {
                continue;
            }
            const Board child = withMark(board, cell, mover);
            const GameResult result = judge(child);
            const int score = result == ResultOpen   ? -value(child, other)
                              : result == ResultDraw ? 0
                                                     : 1;
            best = std::max(best, score);
        }
        values_[static_cast<std::size_t>(slot)] = static_cast<std::int8_t>(best);
        return best;
    }

private:
    static constexpr std::int8_t Unknown = 2;
    std::vector<std::int8_t> values_;
};

const std::vector<std::int8_t>& outcomeTable() {
    // Per position the learner faces and per cell: the outcome of its mark there, or -1.
    static const std::vector<std::int8_t> table = [] {
        std::vector<std::int8_t> outcomes(static_cast<std::size_t>(BoardNumbers) * CellCount, -1);
        PerfectValues values;
        for (const Board& board : positionsLearnerFaces()) {
            for (int k = 0; k < CellCount; ++k) {
                const BoardCell cell(k);
                if (markAt(board, cell) != MarkEmpty) {
                    continue;
                }
                const Board child = withMark(board, cell, MarkLearner);
                const GameResult result = judge(child);
                const int teacher = result == ResultOpen   ? values.value(child, MarkTeacher)
                                    : result == ResultDraw ? 0
                                                           : -1;
                const Outcome outcome = teacher > 0   ? OutcomeLoss
                                        : teacher < 0 ? OutcomeWin
                                                      : OutcomeDraw;
                outcomes[static_cast<std::size_t>(boardNumber(board) * CellCount + k)] =
                    static_cast<std::int8_t>(outcome);
            }
        }
        return outcomes;
    }();
    return table;
}

// One evaluation: the player's moves on every position asked once, and what the walks over
// the game tree have found, by position and side to move.
class Evaluator {
public:
    explicit Evaluator(const Player& player)
        : player_(player),
          dense_(denseBoards()),
          movesSlot_(static_cast<std::size_t>(dense_.count), -1),
          shares_(2 * static_cast<std::size_t>(dense_.count)),
          sharesKnown_(2 * static_cast<std::size_t>(dense_.count), false),
          fewest_(2 * static_cast<std::size_t>(dense_.count), -1),
          reached_(BoardNumbers, 0) {}

    Evaluation evaluate() {
        Evaluation evaluation;
        evaluation.randomWhenOpening = shares(EmptyBoard, MarkLearner);
        evaluation.randomWhenOpponentOpens = shares(EmptyBoard, MarkTeacher);
        const Shares& a = evaluation.randomWhenOpening;
        const Shares& b = evaluation.randomWhenOpponentOpens;
        evaluation.random = {(a.win + b.win) / 2, (a.draw + b.draw) / 2, (a.loss + b.loss) / 2};
        evaluation.beatenWhenOpening = beating(MarkLearner);
        evaluation.beatenWhenOpponentOpens = beating(MarkTeacher);
        reach(EmptyBoard, MarkLearner);
        reach(EmptyBoard, MarkTeacher);
        for (int code = 0; code < BoardNumbers; ++code) {
            if (reached_[static_cast<std::size_t>(code)] != 0) {
                ++evaluation.reached;
                judgeMoves(boardOfNumber(code), evaluation);
            }
        }
        for (auto* mistakes : {&evaluation.missedWins, &evaluation.thrownDraws}) {
            std::stable_sort(
                mistakes->begin(), mistakes->end(), [](const Mistake& x, const Mistake& y) {
                    return marksOf(x.position, MarkEmpty) > marksOf(y.position, MarkEmpty);
                });
        }
        return evaluation;
    }

private:
    std::size_t denseOf(const Board& board) const {
        const int dense = dense_.index[static_cast<std::size_t>(boardNumber(board))];
        assert(dense >= 0);
        return static_cast<std::size_t>(dense);
    }

    std::size_t slotOf(const Board& board, Mark mover) const {
        return 2 * denseOf(board) + (mover == MarkLearner ? 1 : 0);
    }

    static Mark otherThan(Mark mover) { return mover == MarkLearner ? MarkTeacher : MarkLearner; }

    // The player's moves on a position it faces, asked for once.
    const PlayerMoves& movesOn(const Board& board) {
        int& slot = movesSlot_[denseOf(board)];
        if (slot < 0) {
            slot = static_cast<int>(moves_.size());
            moves_.push_back(player_(board));
            assert(moves_.back().count > 0);
        }
        return moves_[static_cast<std::size_t>(slot)];
    }

    PlayerMoves movesOf(const Board& board, Mark mover) {
        // The opponent may take any empty cell.
        return mover == MarkLearner ? movesOn(board) : randomMoves(board);
    }

    // The shares for the player of an open position with `mover` to move, when the
    // opponent moves at random.
    Shares shares(const Board& board, Mark mover) {
        const std::size_t slot = slotOf(board, mover);
        if (sharesKnown_[slot]) {
            return shares_[slot];
        }
        const PlayerMoves moves = movesOf(board, mover);
        Shares total;
        for (int i = 0; i < moves.count; ++i) {
            const Board child = withMark(board, moves.cells[static_cast<std::size_t>(i)], mover);
            Shares got;
            switch (judge(child)) {
                case ResultOpen:
                    got = shares(child, otherThan(mover));
                    break;
                case ResultDraw:
                    got.draw = 1.0;
                    break;
                case ResultLearnerWins:
                    got.win = 1.0;
                    break;
                case ResultTeacherWins:
                    got.loss = 1.0;
                    break;
            }
            total.win += got.win;
            total.draw += got.draw;
            total.loss += got.loss;
        }
        const double each = 1.0 / moves.count;
        shares_[slot] = {total.win * each, total.draw * each, total.loss * each};
        sharesKnown_[slot] = true;
        return shares_[slot];
    }

    // The fewest opponent moves that win from an open position with `mover` to move, on
    // some line of the player's moves; NoBeating when none does.
    int fewest(const Board& board, Mark mover) {
        const std::size_t slot = slotOf(board, mover);
        if (fewest_[slot] >= 0) {
            return fewest_[slot];
        }
        int best = NoBeating;
        const PlayerMoves moves = movesOf(board, mover);
        for (int i = 0; i < moves.count; ++i) {
            best =
                std::min(best, fewestAfter(board, moves.cells[static_cast<std::size_t>(i)], mover));
        }
        fewest_[slot] = best;
        return best;
    }

    // The same after `mover` takes `cell`, that move counted if it is the opponent's.
    int fewestAfter(const Board& board, BoardCell cell, Mark mover) {
        const Board child = withMark(board, cell, mover);
        const int counted = mover == MarkTeacher ? 1 : 0;
        switch (judge(child)) {
            case ResultTeacherWins:
                return counted;
            case ResultOpen: {
                const int rest = fewest(child, otherThan(mover));
                return rest == NoBeating ? NoBeating : rest + counted;
            }
            default:
                return NoBeating;
        }
    }

    // The fastest beating from the empty board with `opener` to move, if any: at every
    // move the first cell in table order that keeps to the fewest opponent moves.
    std::optional<Beating> beating(Mark opener) {
        const int moves = fewest(EmptyBoard, opener);
        if (moves == NoBeating) {
            return std::nullopt;
        }
        Beating found{.opponentMoves = moves, .game = {}};
        Board board = EmptyBoard;
        Mark mover = opener;
        int left = moves;
        while (judge(board) == ResultOpen) {
            const PlayerMoves options = movesOf(board, mover);
            std::optional<TableCell> chosen;
            for (int t = 0; t < CellCount && !chosen; ++t) {
                const BoardCell cell = toBoard(TableCell(t));
                const bool offered = options.contains(cell);
                const int counted = mover == MarkTeacher ? 1 : 0;
                if (offered && fewestAfter(board, cell, mover) == left) {
                    chosen = TableCell(t);
                    left -= counted;
                }
            }
            assert(chosen);
            found.game.push_back(*chosen);
            board = withMark(board, *chosen, mover);
            mover = otherThan(mover);
        }
        return found;
    }

    // Marks every position that the player faces on some line of play.
    void reach(const Board& board, Mark mover) {
        if (mover == MarkLearner) {
            const auto code = static_cast<std::size_t>(boardNumber(board));
            if (reached_[code]) {
                return;
            }
            reached_[code] = 1;
        }
        const PlayerMoves moves = movesOf(board, mover);
        for (int i = 0; i < moves.count; ++i) {
            const Board child = withMark(board, moves.cells[static_cast<std::size_t>(i)], mover);
            if (judge(child) == ResultOpen) {
                reach(child, otherThan(mover));
            }
        }
    }

    // Whether the player's moves on a reached position miss a win or throw a draw away.
    void judgeMoves(const Board& board, Evaluation& evaluation) {
        const PlayerMoves& moves = movesOn(board);
        std::array<Outcome, CellCount> outcomes{};
        Outcome best = OutcomeLoss;
        for (int t = 0; t < CellCount; ++t) {
            const BoardCell cell = toBoard(TableCell(t));
            if (markAt(board, cell) == MarkEmpty) {
                outcomes[static_cast<std::size_t>(t)] = perfectOutcome(board, cell);
                best = std::max(best, outcomes[static_cast<std::size_t>(t)]);
            }
        }
        std::optional<TableCell> worse;
        for (int t = 0; t < CellCount && !worse; ++t) {
            const BoardCell cell = toBoard(TableCell(t));
            const bool taken = moves.contains(cell);
            const Outcome outcome = outcomes[static_cast<std::size_t>(t)];
            if (taken && ((best == OutcomeWin && outcome != OutcomeWin) ||
                          (best == OutcomeDraw && outcome == OutcomeLoss))) {
                worse = TableCell(t);
            }
        }
        if (!worse) {
            return;
        }
        Mistake mistake{.position = board, .taken = *worse, .better = {}};
        for (int t = 0; t < CellCount; ++t) {
            if (markAt(board, TableCell(t)) == MarkEmpty &&
                outcomes[static_cast<std::size_t>(t)] >
                    outcomes[static_cast<std::size_t>(worse->index)]) {
                mistake.better.push_back(TableCell(t));
            }
        }
        (best == OutcomeWin ? evaluation.missedWins : evaluation.thrownDraws)
            .push_back(std::move(mistake));
    }

    const Player& player_;
    const DenseBoards& dense_;
    std::vector<int> movesSlot_;
    std::vector<PlayerMoves> moves_;
    std::vector<Shares> shares_;
    std::vector<bool> sharesKnown_;
    std::vector<int> fewest_;
    std::vector<char> reached_;  // by board code, 1 for a position the player reaches
};

}  // namespace

PlayerMoves randomMoves(const Board& position) {
    PlayerMoves moves;
    for (int k = 0; k < CellCount; ++k) {
        if (markAt(position, BoardCell(k)) == MarkEmpty) {
            moves.add(BoardCell(k));
        }
    }
    return moves;
}

PlayerMoves perfectMoves(const Board& position) {
    std::optional<TableCell> best;
    Outcome bestOutcome = OutcomeLoss;
    for (int t = 0; t < CellCount; ++t) {
        const BoardCell cell = toBoard(TableCell(t));
        if (markAt(position, cell) != MarkEmpty) {
            continue;
        }
        const Outcome outcome = perfectOutcome(position, cell);
        if (!best || outcome > bestOutcome) {
            best = TableCell(t);
            bestOutcome = outcome;
        }
    }
    PlayerMoves moves;
    moves.add(toBoard(*best));
    return moves;
}

Outcome perfectOutcome(const Board& position, BoardCell cell) {
    const std::int8_t outcome =
        outcomeTable()[static_cast<std::size_t>(boardNumber(position) * CellCount + cell.index)];
    assert(outcome >= 0 && "a position the learner faces, and an empty cell");
    return static_cast<Outcome>(outcome);
}

Evaluation evaluatePlayer(const Player& player) {
    return Evaluator(player).evaluate();
}

}  // namespace ttt
