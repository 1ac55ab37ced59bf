#include "game/perfect_play.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "game/game.h"
#include "game/judge.h"

namespace ttt {

namespace {

// The lines through each cell, which a mark put there may complete: four through the
// centre, three through a corner, two through an edge's middle.
struct CellLines {
    std::array<Line, 4> lines{};
    std::size_t count = 0;
};
constexpr std::array<CellLines, CellCount> LinesThrough = [] {
    std::array<CellLines, CellCount> through{};
    for (const Line& line : Lines) {
        for (const int cell : line) {
            CellLines& of = through[static_cast<std::size_t>(cell)];
            of.lines[of.count++] = line;
        }
    }
    return through;
}();

// 3 to the power of each cell: what a mark there adds to a board's number, times the mark.
constexpr std::array<int, CellCount> CellWeights = [] {
    std::array<int, CellCount> weights{};
    int weight = 1;
    for (int& each : weights) {
        each = weight;
        weight *= MarkCount;
    }
    return weights;
}();

// The value of every position that a game can reach, for the side to move: +1 a win, 0 a
// draw, -1 a loss, by board number and side to move; Unknown for the others.
class PerfectValues {
public:
    static constexpr std::int8_t Unknown = 2;

    PerfectValues() : values_(2 * static_cast<std::size_t>(BoardNumbers), Unknown) {
        for (const Mark opener : {MarkTeacher, MarkLearner}) {
            Board board = EmptyBoard;
            value(board, 0, CellCount, opener);
        }
    }

    std::int8_t known(const Board& board, Mark mover) const {
        return values_[slot(boardNumber(board), mover)];
    }

private:
    static std::size_t slot(int number, Mark mover) {
        return 2 * static_cast<std::size_t>(number) + (mover == MarkLearner ? 1 : 0);
    }

    // The value of `board`, numbered `number`, with `empty` cells, for `mover`; each move is
    // tried in place and taken back. A move can complete only a line through its own cell,
    // and a board that fills without a line is drawn.
    int value(Board& board, int number, int empty, Mark mover) {
        std::int8_t& memo = values_[slot(number, mover)];
        if (memo != Unknown) {
            return memo;
        }
        int best = -1;
        for (std::size_t cell = 0; cell < CellCount; ++cell) {
            if (board[cell] != MarkEmpty) {
                continue;
            }
            board[cell] = mover;
            const CellLines& through = LinesThrough[cell];
            bool won = false;
            for (std::size_t l = 0; l < through.count; ++l) {
                const Line& line = through.lines[l];
                won = won || (board[static_cast<std::size_t>(line[0])] &
                              board[static_cast<std::size_t>(line[1])] &
                              board[static_cast<std::size_t>(line[2])]) != MarkEmpty;
            }
            const int score = won          ? 1
                              : empty == 1 ? 0
                                           : -value(board, number + mover * CellWeights[cell],
                                                    empty - 1, otherMark(mover));
            board[cell] = MarkEmpty;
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
