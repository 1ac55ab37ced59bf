#pragma once

#include <array>
#include <cstdint>

namespace ttt {

// The board is three by three cells, each empty or holding one player's mark.
inline constexpr int BoardSide = 3;
inline constexpr int CellCount = BoardSide * BoardSide;

// The value held by one cell. A win is reported as the winner's mark (see GameResult).
enum Mark : std::uint8_t {
    MarkEmpty = 0,
    MarkTeacher = 1,
    MarkLearner = 2,
};
inline constexpr int MarkCount = 3;

// Nine cells indexed by the board index k = 0..8. The lines of three are the triples of
// equal k / 3, the triples of equal k % 3, and the two diagonals {0, 4, 8} and {2, 4, 6}.
// On screen k / 3 selects the column and k % 3 the row.
using Board = std::array<std::uint8_t, CellCount>;

inline constexpr Board EmptyBoard{};

// The eight lines of three, by board index. Every line passes through at least one of the
// anchors 0, 4 and 8, and they are listed by anchor: the judge tries them in this order.
using Line = std::array<int, BoardSide>;
inline constexpr std::array<Line, 8> Lines = {{
    {0, 4, 8},
    {0, 1, 2},
    {0, 3, 6},  // through cell 0
    {4, 1, 7},
    {4, 3, 5},
    {4, 6, 2},  // through cell 4
    {8, 7, 6},
    {8, 5, 2},  // through cell 8
}};

// The cell tables and the base subjects name a cell by its table index
// t = 3 * (k % 3) + k / 3, which runs along the screen rows. The mapping is its own
// inverse, so this one function turns a board index into a table index and back.
constexpr int transposeCell(int index) {
    return BoardSide * (index % BoardSide) + index / BoardSide;
}

}  // namespace ttt
