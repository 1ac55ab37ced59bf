#include "game/evaluation.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "game/game.h"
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
        forEveryBoard([&](int number, const Board&, const std::array<int, MarkCount>& marks) {
            const int difference = marks[MarkTeacher] - marks[MarkLearner];
            if (difference >= -1 && difference <= 1) {
                boards.index[static_cast<std::size_t>(number)] = boards.count++;
            }
        });
        return boards;
    }();
    return dense;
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
        // The shares of the empty board stand in half the denominator: twice each of them is
        // the share, and their sum the mean of the two.
        const Shares a = shares(EmptyBoard, MarkLearner);
        const Shares b = shares(EmptyBoard, MarkTeacher);
        evaluation.randomWhenOpening = {2 * a.win, 2 * a.draw, 2 * a.loss};
        evaluation.randomWhenOpponentOpens = {2 * b.win, 2 * b.draw, 2 * b.loss};
        evaluation.random = {a.win + b.win, a.draw + b.draw, a.loss + b.loss};
        evaluation.beatenWhenOpening = beating(MarkLearner);
        evaluation.beatenWhenOpponentOpens = beating(MarkTeacher);
        reach(EmptyBoard, MarkLearner);
        reach(EmptyBoard, MarkTeacher);
        for (int number = 0; number < BoardNumbers; ++number) {
            if (reached_[static_cast<std::size_t>(number)] != 0) {
                ++evaluation.reached;
                findMistakes(boardOfNumber(number), evaluation);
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

    // The player's moves on a position it faces, asked for once.
    const PlayerMoves& movesOn(const Board& board) {
        int& slot = movesSlot_[denseOf(board)];
        if (slot < 0) {
            slot = static_cast<int>(moves_.size());
            moves_.push_back(player_(board));
            assert(!moves_.back().empty());
        }
        return moves_[static_cast<std::size_t>(slot)];
    }

    PlayerMoves movesOf(const Board& board, Mark mover) {
        // The opponent may take any empty cell.
        return mover == MarkLearner ? movesOn(board) : randomMoves(board);
    }

    // The shares for the player of an open position with `mover` to move, when the
    // opponent moves at random: whole numbers of shareUnitOf(its empty cells), exactly.
    Shares shares(const Board& board, Mark mover) {
        const std::size_t slot = slotOf(board, mover);
        if (sharesKnown_[slot]) {
            return shares_[slot];
        }
        const int empty = marksOf(board, MarkEmpty);
        const std::uint64_t whole = shareUnitOf(empty - 1);  // every game of a child
        const PlayerMoves moves = movesOf(board, mover);
        Shares total;
        for (const BoardCell cell : moves) {
            const Board child = withMark(board, cell, mover);
            switch (judge(child)) {
                case ResultOpen: {
                    const Shares got = shares(child, otherMark(mover));
                    total.win += got.win;
                    total.draw += got.draw;
                    total.loss += got.loss;
                    break;
                }
                case ResultDraw:
                    total.draw += whole;
                    break;
                case ResultLearnerWins:
                    total.win += whole;
                    break;
                case ResultTeacherWins:
                    total.loss += whole;
                    break;
            }
        }
        // The position's unit is lcm(1..empty) children's units, which its moves divide.
        const std::uint64_t each =
            leastCommonMultipleUpTo(empty) / static_cast<std::uint64_t>(moves.size());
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
        for (const BoardCell cell : moves) {
            best = std::min(best, fewestAfter(board, cell, mover));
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
                const int rest = fewest(child, otherMark(mover));
                return rest == NoBeating ? NoBeating : rest + counted;
            }
            default:
                return NoBeating;
        }
    }

    // The fastest beating from the empty board with `opener` to move, if any: at every
    // move, on either side, the first cell in table order that keeps to the fewest opponent
    // moves.
    std::optional<Beating> beating(Mark opener) {
        const int moves = fewest(EmptyBoard, opener);
        if (moves == NoBeating) {
            return std::nullopt;
        }
        int left = moves;
        MoverOf keeping([&](const Board& board, Mark mover) -> std::optional<TableCell> {
            const PlayerMoves options = movesOf(board, mover);
            for (const TableCell cell : emptyCellsInTableOrder(board)) {
                if (options.contains(toBoard(cell)) &&
                    fewestAfter(board, toBoard(cell), mover) == left) {
                    left -= mover == MarkTeacher ? 1 : 0;
                    return cell;
                }
            }
            assert(false && "a cell keeps to the fewest moves");
            return std::nullopt;
        });
        Game game(opener);
        playOn(game, keeping, keeping);
        return Beating{.opponentMoves = moves, .game = {game.moves().begin(), game.moves().end()}};
    }

    // Marks every position that the player faces on some line of play.
    void reach(const Board& board, Mark mover) {
        if (mover == MarkLearner) {
            const auto number = static_cast<std::size_t>(boardNumber(board));
            if (reached_[number]) {
                return;
            }
            reached_[number] = 1;
        }
        for (const BoardCell cell : movesOf(board, mover)) {
            const Board child = withMark(board, cell, mover);
            if (judge(child) == ResultOpen) {
                reach(child, otherMark(mover));
            }
        }
    }

    // Whether the player's moves on a reached position miss a win or throw a draw away.
    void findMistakes(const Board& board, Evaluation& evaluation) {
        const PlayerMoves& moves = movesOn(board);
        const CellList<TableCell> empty = emptyCellsInTableOrder(board);
        std::array<Outcome, CellCount> outcomes{};
        Outcome best = OutcomeLoss;
        for (const TableCell cell : empty) {
            outcomes[static_cast<std::size_t>(cell.index)] =
                perfectOutcome(board, toBoard(cell), MarkLearner);
            best = std::max(best, outcomes[static_cast<std::size_t>(cell.index)]);
        }
        const auto outcomeOf = [&](TableCell cell) {
            return outcomes[static_cast<std::size_t>(cell.index)];
        };
        std::optional<TableCell> worse;
        for (const TableCell cell : empty) {
            const Outcome outcome = outcomeOf(cell);
            if (moves.contains(toBoard(cell)) &&
                ((best == OutcomeWin && outcome != OutcomeWin) ||
                 (best == OutcomeDraw && outcome == OutcomeLoss))) {
                worse = cell;
                break;
            }
        }
        if (!worse) {
            return;
        }
        Mistake mistake{.position = board, .taken = *worse, .better = {}};
        for (const TableCell cell : empty) {
            if (outcomeOf(cell) > outcomeOf(*worse)) {
                mistake.better.push_back(cell);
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
    std::vector<char> reached_;  // by board number, 1 for a position the player reaches
};

}  // namespace

PlayerMoves randomMoves(const Board& position) {
    return emptyCells(position);
}

PlayerMoves perfectMoves(const Board& position) {
    std::optional<TableCell> best;
    Outcome bestSoFar = OutcomeLoss;
    for (const TableCell cell : emptyCellsInTableOrder(position)) {
        const Outcome outcome = perfectOutcome(position, toBoard(cell), MarkLearner);
        if (!best || outcome > bestSoFar) {
            best = cell;
            bestSoFar = outcome;
        }
    }
    PlayerMoves moves;
    moves.add(toBoard(*best));
    return moves;
}

Evaluation evaluatePlayer(const Player& player) {
    return Evaluator(player).evaluate();
}

}  // namespace ttt
