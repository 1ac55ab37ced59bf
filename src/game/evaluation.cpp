#include "game/evaluation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <memory>

#include "game/cell_set.h"
#include "game/game.h"
#include "game/judge.h"
#include "game/open_position.h"

namespace ttt {

namespace {

constexpr int NoBeating = 99;  // more opponent moves than any game has

// The boards that a game can reach, the marks of the two players apart by one at most,
// numbered densely by board number, so that what a walk remembers per position stays small;
// -1 for the others.
struct DenseBoards {
    std::vector<std::int16_t> index = std::vector<std::int16_t>(BoardNumbers, -1);
    int count = 0;  // 8,953, which a std::int16_t holds
};

const DenseBoards& denseBoards() {
    static const DenseBoards dense = [] {
        DenseBoards boards;
        forEveryBoard([&](int number, const Board&, const std::array<int, MarkCount>& marks) {
            const int difference = marks[MarkTeacher] - marks[MarkLearner];
            if (difference >= -1 && difference <= 1) {
                boards.index[static_cast<std::size_t>(number)] =
                    static_cast<std::int16_t>(boards.count++);
            }
        });
        return boards;
    }();
    return dense;
}

// The share units of positions with 0 to 9 empty cells, and the least common multiples of
// 1 to 0..9, which the walks ask for at every position.
constexpr auto ShareUnits = [] {
    std::array<std::uint64_t, CellCount + 1> units{};
    for (int empty = 0; empty <= CellCount; ++empty) {
        units[static_cast<std::size_t>(empty)] = shareUnitOf(empty);
    }
    return units;
}();
constexpr auto Multiples = [] {
    std::array<std::uint64_t, CellCount + 1> multiples{};
    for (int k = 0; k <= CellCount; ++k) {
        multiples[static_cast<std::size_t>(k)] = leastCommonMultipleUpTo(k);
    }
    return multiples;
}();

// Whether taking a cell of `outcome` where the best is `best` misses a win or throws a draw
// away.
bool isMistake(Outcome best, Outcome outcome) {
    return (best == OutcomeWin && outcome != OutcomeWin) ||
           (best == OutcomeDraw && outcome == OutcomeLoss);
}

// The perfect outcome of the player's taking each of the `empty` cells of an open position,
// by table cell, and the best of them.
Outcome outcomesOn(const OpenPosition& position, const CellList<TableCell>& empty,
                   std::array<Outcome, CellCount>& outcomes) {
    Outcome best = OutcomeLoss;
    for (const TableCell cell : empty) {
        const int k = toBoard(cell).index;
        Outcome& outcome = outcomes[static_cast<std::size_t>(cell.index)];
        outcome = perfectOutcomeAfter(position.resultAfter(k, MarkLearner),
                                      position.after(k, MarkLearner).number, MarkLearner);
        best = std::max(best, outcome);
    }
    return best;
}

// For every open position that the player may face, by dense number, the cells that would
// be a mistake there, and so of which kind, found once: a player makes one exactly when its
// moves take one of them.
struct MistakeCells {
    CellSet worse = 0;
    Outcome best = OutcomeLoss;
};
const std::vector<MistakeCells>& mistakeCells() {
    static const std::vector<MistakeCells> cells = [] {
        const DenseBoards& dense = denseBoards();
        std::vector<MistakeCells> byDense(static_cast<std::size_t>(dense.count));
        forEveryBoard([&](int number, const Board& board, const std::array<int, MarkCount>& marks) {
            const int difference = marks[MarkTeacher] - marks[MarkLearner];
            if ((difference != 0 && difference != 1) || judge(board) != ResultOpen) {
                return;
            }
            const OpenPosition position = OpenPosition::of(board);
            std::array<Outcome, CellCount> outcomes{};
            MistakeCells& mistake =
                byDense[static_cast<std::size_t>(dense.index[static_cast<std::size_t>(number)])];
            const CellList<TableCell> empty = emptyCellsInTableOrder(board);
            mistake.best = outcomesOn(position, empty, outcomes);
            for (const TableCell cell : empty) {
                if (isMistake(mistake.best, outcomes[static_cast<std::size_t>(cell.index)])) {
                    mistake.worse |= 1u << toBoard(cell).index;
                }
            }
        });
        return byDense;
    }();
    return cells;
}

// One evaluation: the player's moves on every position asked once, and what the walks over
// the game tree have found, by position and side to move.
class Evaluator {
public:
    explicit Evaluator(const Player& player)
        : player_(player),
          dense_(denseBoards()),
          moves_(static_cast<std::size_t>(dense_.count), 0),
          shares_(
              std::make_unique_for_overwrite<Shares[]>(2 * static_cast<std::size_t>(dense_.count))),
          fewest_(2 * static_cast<std::size_t>(dense_.count), -1) {}

    Evaluation evaluate() {
        Evaluation evaluation;
        walkBoth();
        sortReached();
        // The shares of the empty board stand in half the denominator: twice each of them is
        // the share, and their sum the mean of the two.
        const Shares& a = openingShares(MarkLearner);
        const Shares& b = openingShares(MarkTeacher);
        evaluation.randomWhenOpening = {2 * a.win, 2 * a.draw, 2 * a.loss};
        evaluation.randomWhenOpponentOpens = {2 * b.win, 2 * b.draw, 2 * b.loss};
        evaluation.random = meanShares();
        evaluation.beatenWhenOpening = beating(MarkLearner);
        evaluation.beatenWhenOpponentOpens = beating(MarkTeacher);
        evaluation.reached = reached_.size();
        forEachMistake([&](const OpenPosition& position, const Judged& judged) {
            (judged.best == OutcomeWin ? evaluation.missedWins : evaluation.thrownDraws)
                .push_back(judged.mistake(position.board));
        });
        return evaluation;
    }

    EvaluationFigures figures() {
        EvaluationFigures figures;
        walkBoth();
        figures.random = meanShares();
        figures.beatenWhenOpening = fewestFromEmpty(MarkLearner);
        figures.beatenWhenOpponentOpens = fewestFromEmpty(MarkTeacher);
        figures.reached = reached_.size();
        // Counted in any order, each by the cells that would be a mistake there.
        const std::vector<MistakeCells>& mistakes = mistakeCells();
        for (const OpenPosition& position : reached_) {
            const MistakeCells& cells = mistakes[denseOf(position)];
            if ((movesOn(position) & cells.worse) != 0) {
                ++(cells.best == OutcomeWin ? figures.missedWins : figures.thrownDraws);
            }
        }
        return figures;
    }

private:
    std::size_t denseOf(const OpenPosition& position) const {
        const int dense = dense_.index[static_cast<std::size_t>(position.number)];
        assert(dense >= 0);
        return static_cast<std::size_t>(dense);
    }

    std::size_t slotOf(const OpenPosition& position, Mark mover) const {
        return 2 * denseOf(position) + (mover == MarkLearner ? 1 : 0);
    }

    // The player's moves on a position it faces, as a set of cells, asked for once.
    CellSet movesOn(const OpenPosition& position) {
        std::uint16_t& moves = moves_[denseOf(position)];
        if (moves == 0) {
            for (const BoardCell cell : player_(position.board)) {
                assert((position.empty() >> cell.index & 1u) != 0 && "an empty cell");
                assert((moves >> cell.index & 1u) == 0 && "each cell once");
                moves |= static_cast<std::uint16_t>(1u << cell.index);
            }
            assert(moves != 0 && "a move");
        }
        return moves;
    }

    CellSet movesOf(const OpenPosition& position, Mark mover) {
        // The opponent may take any empty cell.
        return mover == MarkLearner ? movesOn(position) : position.empty();
    }

    // Walks the game tree below an open position with `mover` to move, each position once,
    // for what it holds for the player: its shares when the opponent moves at random,
    // whole numbers of shareUnitOf(its empty cells), exactly; and the fewest opponent moves
    // that win on some line of the player's moves, NoBeating when none does. Keeps every
    // position that the player faces on the way in reached_.
    void walk(const OpenPosition& position, Mark mover) {
        const std::size_t slot = slotOf(position, mover);
        if (fewest_[slot] >= 0) {
            return;
        }
        if (mover == MarkLearner) {
            reached_.push_back(position);
        }
        const std::size_t empty = CellsIn[position.empty()];
        const std::uint64_t whole = ShareUnits[empty - 1];  // every game of a child
        const int counted = mover == MarkTeacher ? 1 : 0;   // the opponent's move
        const CellSet moves = movesOf(position, mover);
        Shares total;
        int best = NoBeating;
        for (CellSet rest = moves; rest != 0; rest &= rest - 1) {
            const int cell = std::countr_zero(rest);
            switch (position.resultAfter(cell, mover)) {
                case ResultOpen: {
                    const OpenPosition child = position.after(cell, mover);
                    const Mark next = otherMark(mover);
                    walk(child, next);
                    const Shares& got = shares_[slotOf(child, next)];
                    total.win += got.win;
                    total.draw += got.draw;
                    total.loss += got.loss;
                    const int after = fewest_[slotOf(child, next)];
                    best = after == NoBeating ? best : std::min(best, after + counted);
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
                    best = std::min(best, counted);
                    break;
            }
        }
        // The position's unit is lcm(1..empty) children's units, which its moves divide.
        const std::uint64_t each = Multiples[empty] / std::uint64_t{CellsIn[moves]};
        shares_[slot] = {total.win * each, total.draw * each, total.loss * each};
        fewest_[slot] = static_cast<std::int8_t>(best);
    }

    // The fewest opponent moves that win from an open position with `mover` to move, as
    // the walk found it.
    int fewest(const OpenPosition& position, Mark mover) {
        walk(position, mover);
        return fewest_[slotOf(position, mover)];
    }

    // The same after `mover` takes `cell`, that move counted if it is the opponent's.
    int fewestAfter(const OpenPosition& position, int cell, Mark mover) {
        const int counted = mover == MarkTeacher ? 1 : 0;
        switch (position.resultAfter(cell, mover)) {
            case ResultTeacherWins:
                return counted;
            case ResultOpen: {
                const int rest = fewest(position.after(cell, mover), otherMark(mover));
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
        const std::optional<int> moves = fewestFromEmpty(opener);
        if (!moves) {
            return std::nullopt;
        }
        int left = *moves;
        MoverOf keeping([&](const Board& board, Mark mover) -> std::optional<TableCell> {
            const OpenPosition position = OpenPosition::of(board);
            const CellSet options = movesOf(position, mover);
            for (const TableCell cell : emptyCellsInTableOrder(board)) {
                const int k = toBoard(cell).index;
                if ((options >> k & 1u) != 0 && fewestAfter(position, k, mover) == left) {
                    left -= mover == MarkTeacher ? 1 : 0;
                    return cell;
                }
            }
            assert(false && "a cell keeps to the fewest moves");
            return std::nullopt;
        });
        Game game(opener);
        playOn(game, keeping, keeping);
        return Beating{.opponentMoves = *moves, .game = {game.moves().begin(), game.moves().end()}};
    }

    // What the player's moves on a reached position make of it: each empty cell's perfect
    // outcome, the best of them, and the first of its cells in table order that does worse,
    // where it misses a win or throws a draw away.
    struct Judged {
        CellList<TableCell> empty;
        std::array<Outcome, CellCount> outcomes{};  // by table cell
        Outcome best = OutcomeLoss;
        std::optional<TableCell> worse;

        Outcome of(TableCell cell) const { return outcomes[static_cast<std::size_t>(cell.index)]; }

        Mistake mistake(const Board& board) const {
            Mistake mistake{.position = board, .taken = *worse, .better = {}};
            for (const TableCell cell : empty) {
                if (of(cell) > of(*worse)) {
                    mistake.better.push_back(cell);
                }
            }
            return mistake;
        }
    };

    Judged judgedOn(const OpenPosition& position) {
        Judged judged;
        judged.empty = emptyCellsInTableOrder(position.board);
        judged.best = outcomesOn(position, judged.empty, judged.outcomes);
        const CellSet moves = movesOn(position);
        for (const TableCell cell : judged.empty) {
            if ((moves >> toBoard(cell).index & 1u) != 0 &&
                isMistake(judged.best, judged.of(cell))) {
                judged.worse = cell;
                break;
            }
        }
        return judged;
    }

    // Calls `found` with each reached position where the player misses a win or throws a
    // draw away, in the order of reached_, and what its moves make of it.
    template <typename Found>
    void forEachMistake(const Found& found) {
        for (const OpenPosition& position : reached_) {
            const Judged judged = judgedOn(position);
            if (judged.worse) {
                found(position, judged);
            }
        }
    }

    // Walks the tree from the empty board with either side to open.
    void walkBoth() {
        walk(empty_, MarkLearner);
        walk(empty_, MarkTeacher);
    }

    // Orders the positions reached as the mistakes are listed: fewest marks first, then by
    // board number.
    void sortReached() {
        // Sorted by keys of marks, number and place, which fit a word: fewer than 2^15
        // numbers and 2^16 positions.
        assert(reached_.size() <= 0xffffu);
        std::vector<std::uint64_t> keys;
        keys.reserve(reached_.size());
        for (std::size_t i = 0; i < reached_.size(); ++i) {
            const std::uint64_t marks = CellCount - CellsIn[reached_[i].empty()];
            keys.push_back(marks << 32 | static_cast<std::uint64_t>(reached_[i].number) << 16 | i);
        }
        std::ranges::sort(keys);
        std::vector<OpenPosition> sorted;
        sorted.reserve(reached_.size());
        for (const std::uint64_t key : keys) {
            sorted.push_back(reached_[key & 0xffffu]);
        }
        reached_ = std::move(sorted);
    }

    // The shares of the empty board with `opener` to move, in half the denominator.
    const Shares& openingShares(Mark opener) const { return shares_[slotOf(empty_, opener)]; }

    // The mean of the shares of both openings: the sum of theirs.
    Shares meanShares() const {
        const Shares& a = openingShares(MarkLearner);
        const Shares& b = openingShares(MarkTeacher);
        return {a.win + b.win, a.draw + b.draw, a.loss + b.loss};
    }

    std::optional<int> fewestFromEmpty(Mark opener) {
        const int moves = fewest(empty_, opener);
        return moves == NoBeating ? std::nullopt : std::optional<int>(moves);
    }

    const Player& player_;
    const DenseBoards& dense_;
    const OpenPosition empty_ = OpenPosition::of(EmptyBoard);
    // What the walks keep by position and side to move, small to stay in the caches: the
    // positions number fewer than 2^15, and no game has NoBeating moves.
    std::vector<std::uint16_t> moves_;   // by position: the player's cells, 0 until asked
    std::unique_ptr<Shares[]> shares_;   // each written with its fewest_
    std::vector<std::int8_t> fewest_;    // -1 until the walk has been there
    std::vector<OpenPosition> reached_;  // the positions the player reaches, each once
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

EvaluationFigures evaluateFigures(const Player& player) {
    return Evaluator(player).figures();
}

EvaluationFigures figuresOf(const Evaluation& evaluation) {
    const auto moves = [](const std::optional<Beating>& beating) {
        return beating ? std::optional<int>(beating->opponentMoves) : std::nullopt;
    };
    return {.random = evaluation.random,
            .reached = evaluation.reached,
            .missedWins = evaluation.missedWins.size(),
            .thrownDraws = evaluation.thrownDraws.size(),
            .beatenWhenOpening = moves(evaluation.beatenWhenOpening),
            .beatenWhenOpponentOpens = moves(evaluation.beatenWhenOpponentOpens)};
}

}  // namespace ttt
