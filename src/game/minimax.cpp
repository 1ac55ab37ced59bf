#include "game/minimax.h"

#include <array>
#include <cstdint>

#include "game/judge.h"

namespace ttt {

namespace {

float finishedScore(GameResult result) {
    switch (result) {
        case ResultTeacherWins:
            return ScoreTeacherWin;
        case ResultLearnerWins:
            return ScoreLearnerWin;
        default:
            return ScoreDraw;
    }
}

// The search keeps a position as one bit per cell (bit k for board index k) for each
// player's marks: a child is then a copy of two small numbers, and whether a move
// completes a line is one look-up.
using CellSet = std::uint32_t;
constexpr CellSet AllCells = (1u << CellCount) - 1;

constexpr CellSet cellsHolding(const Board& board, Mark mark) {
    CellSet cells = 0;
    for (int k = 0; k < CellCount; ++k) {
        cells |= static_cast<CellSet>(board[k] == mark) << k;
    }
    return cells;
}

// For every set of cells, whether it holds a complete line.
constexpr std::array<bool, AllCells + 1> makeHoldsLine() {
    std::array<bool, AllCells + 1> holds{};
    for (const Line& line : Lines) {
        const CellSet lineCells = 1u << line[0] | 1u << line[1] | 1u << line[2];
        for (CellSet cells = 0; cells <= AllCells; ++cells) {
            holds[cells] = holds[cells] || (cells & lineCells) == lineCells;
        }
    }
    return holds;
}

constexpr std::array<bool, AllCells + 1> HoldsLine = makeHoldsLine();

// The minimax score of an open position with Mover to move, holding the cells `mine`
// against the opponent's `theirs`. The empty cells are tried in board-index order and
// only a strictly better score replaces the best, so the first of equal scores stands.
// A child is decided by the mover's new mark alone, since the position before it was
// open: a line of the mover's is a win, a full board without one a draw.
template <Mark Mover>
float searchOpen(CellSet mine, CellSet theirs) {
    constexpr bool teacherMoves = Mover == MarkTeacher;
    constexpr Mark opponent = teacherMoves ? MarkLearner : MarkTeacher;
    float best = teacherMoves ? -ScoreUnbeaten : ScoreUnbeaten;
    for (CellSet empty = AllCells & ~(mine | theirs); empty != 0; empty &= empty - 1) {
        // x & -x keeps the lowest set bit of x: the first empty cell in board-index order.
        const CellSet after = mine | (empty & (0u - empty));
        float value = ScoreDraw;
        if (HoldsLine[after]) {
            value = teacherMoves ? ScoreTeacherWin : ScoreLearnerWin;
        } else if ((after | theirs) != AllCells) {
            value = searchOpen<opponent>(theirs, after);
        }
        if (teacherMoves ? value > best : value < best) {
            best = value;
        }
    }
    return best;
}

template <Mark Mover>
float searchValue(const Board& board) {
    const GameResult result = judge(board);
    if (result != ResultOpen) {
        return finishedScore(result);
    }
    constexpr Mark opponent = Mover == MarkTeacher ? MarkLearner : MarkTeacher;
    return searchOpen<Mover>(cellsHolding(board, Mover), cellsHolding(board, opponent));
}

}  // namespace

float minValue(const Board& board) {
    return searchValue<MarkLearner>(board);
}

float maxValue(const Board& board) {
    return searchValue<MarkTeacher>(board);
}

}  // namespace ttt
