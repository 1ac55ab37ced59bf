#include "game/perfect_play.h"

#include <algorithm>
#include <cassert>
#include <vector>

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
            value(EmptyBoard, opener);
        }
    }

    std::int8_t known(const Board& board, Mark mover) const { return values_[slot(board, mover)]; }

private:
    static std::size_t slot(const Board& board, Mark mover) {
        return 2 * static_cast<std::size_t>(boardNumber(board)) + (mover == MarkLearner ? 1 : 0);
    }

    int value(const Board& board, Mark mover) {
        std::int8_t& memo = values_[slot(board, mover)];
        if (memo != Unknown) {
            return memo;
        }
        int best = -1;
        for (const BoardCell cell : emptyCells(board)) {
            const Board child = withMark(board, cell, mover);
            const GameResult result = judge(child);
            const int score = result == ResultOpen   ? -value(child, otherMark(mover))
                              : result == ResultDraw ? 0
                                                     : 1;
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
    switch (judge(child)) {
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
