#include "game/perfect_play.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <vector>

#include "game/cell_set.h"
#include "game/game.h"
#include "game/judge.h"

namespace ttt {

namespace {

// The value of every position that a game can reach, for the side to move: +1 a win, 0 a
// draw, -1 a loss, by board number and side to move; Unknown for the others.
class PerfectValues {
public:
    static constexpr std::int8_t Unknown = 2;

    PerfectValues() : values_(2 * static_cast<std::size_t>(BoardNumbers), Unknown) {
        for (const Mark opener : {MarkTeacher, MarkLearner}) {
            value(0, 0, 0, CellCount, opener);
        }
    }

    std::int8_t known(int number, Mark mover) const { return values_[slot(number, mover)]; }

private:
    static std::size_t slot(int number, Mark mover) {
        return 2 * static_cast<std::size_t>(number) + (mover == MarkLearner ? 1 : 0);
    }

    // The value of the open position numbered `number`, with `empty` cells, where `mover`
    // holds the cells `mine` against `theirs`. A move wins exactly when it completes one of
    // the mover's lines, and a board that fills without a line is drawn. Every child is
    // valued, a win among them or not, so that every position a game can reach is known.
    int value(CellSet mine, CellSet theirs, int number, int empty, Mark mover) {
        std::int8_t& memo = values_[slot(number, mover)];
        if (memo != Unknown) {
            return memo;
        }
        const CellSet free = AllCells & ~(mine | theirs);
        const CellSet winning = CompletingCells[mine] & free;
        int best = -1;
        for (CellSet rest = free; rest != 0; rest &= rest - 1) {
            const int cell = std::countr_zero(rest);
            const int score =
                (winning >> cell & 1u) != 0 ? 1
                : empty == 1                ? 0
                             : -value(theirs, mine | 1u << cell, number + mover * CellWeights[cell],
                                      empty - 1, otherMark(mover));
            best = std::max(best, score);
        }
        memo = static_cast<std::int8_t>(best);
        return best;
    }

    std::vector<std::int8_t> values_;
};

const PerfectValues& perfectValues() {
    static const PerfectValues values;
    return values;
}

}  // namespace

Outcome perfectOutcome(const Board& board, BoardCell cell, Mark mover) {
    const Board child = withMark(board, cell, mover);
    return perfectOutcomeAfter(judge(child), boardNumber(child), mover);
}

Outcome perfectOutcomeAfter(GameResult result, int child, Mark mover) {
    switch (result) {
        case ResultOpen:
            break;
        case ResultDraw:
            return OutcomeDraw;
        default:
            return OutcomeWin;  // a move completes only its own line
    }
    const std::int8_t opponents = perfectValues().known(child, otherMark(mover));
    assert(opponents != PerfectValues::Unknown && "a position that a game can reach");
    return opponents > 0 ? OutcomeLoss : opponents < 0 ? OutcomeWin : OutcomeDraw;
}

Outcome bestOutcome(const Board& board, Mark mover) {
    Outcome best = OutcomeLoss;
    for (const BoardCell cell : emptyCells(board)) {
        best = std::max(best, perfectOutcome(board, cell, mover));
    }
    return best;
}

}  // namespace ttt
