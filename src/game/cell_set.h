#pragma once

#include <array>
#include <cstdint>

#include "game/board.h"

namespace ttt {

// A set of cells as one bit per cell, bit k for board index k: the searches keep a
// position as one such set for each player's marks, so that a child is a copy of two small
// numbers.
using CellSet = std::uint32_t;
inline constexpr CellSet AllCells = (1u << CellCount) - 1;

constexpr CellSet cellsHolding(const Board& board, Mark mark) {
    CellSet cells = 0;
    for (int k = 0; k < CellCount; ++k) {
        cells |= static_cast<CellSet>(board[k] == mark) << k;
    }
    return cells;
}

// For every set of one player's cells that holds no line, the cells that would complete
// one: those that are the last missing cell of a line.
inline constexpr std::array<std::uint16_t, AllCells + 1> CompletingCells = [] {
    std::array<std::uint16_t, AllCells + 1> completing{};
    for (CellSet cells = 0; cells <= AllCells; ++cells) {
        for (const Line& line : Lines) {
            const CellSet missing = (1u << line[0] | 1u << line[1] | 1u << line[2]) & ~cells;
            if (missing != 0 && (missing & (missing - 1)) == 0) {
                completing[cells] |= static_cast<std::uint16_t>(missing);
            }
        }
    }
    return completing;
}();

}  // namespace ttt
