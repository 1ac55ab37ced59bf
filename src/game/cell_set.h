#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "game/board.h"

namespace ttt {

// A set of cells as one bit per cell, bit k for board index k: the searches keep a
// position as one such set for each player's marks, so that a child is a copy of two small
// numbers.
using CellSet = std::uint32_t;
inline constexpr CellSet AllCells = (1u << CellCount) - 1;

// The cells of both marks at once. A mark's value is 1 or 2, one bit of its byte, and a
// multiplication gathers the same bit of eight bytes into one byte, byte k to bit k.
struct MarkCells {
    CellSet teacher = 0;
    CellSet learner = 0;
};
inline MarkCells markCellsOf(const Board& board) {
    static_assert(MarkTeacher == 1 && MarkLearner == 2);
    std::uint64_t first;
    std::memcpy(&first, board.data(), sizeof first);
    const auto gather = [](std::uint64_t bits) {
        return static_cast<CellSet>((bits & 0x0101010101010101u) * 0x0102040810204080u >> 56);
    };
    const CellSet last = board[CellCount - 1];
    return {.teacher = gather(first) | (last & 1u) << (CellCount - 1),
            .learner = gather(first >> 1) | (last >> 1) << (CellCount - 1)};
}

// How many cells a set holds: a table, since the build's baseline processor counts bits
// only by a call.
inline constexpr std::array<std::uint8_t, AllCells + 1> CellsIn = [] {
    std::array<std::uint8_t, AllCells + 1> counts{};
    for (CellSet cells = 1; cells <= AllCells; ++cells) {
        counts[cells] = static_cast<std::uint8_t>(counts[cells & (cells - 1)] + 1);
    }
    return counts;
}();

// Whether a set of one player's cells holds a line, for every set.
inline constexpr std::array<bool, AllCells + 1> HoldsLine = [] {
    std::array<bool, AllCells + 1> holds{};
    for (CellSet cells = 0; cells <= AllCells; ++cells) {
        for (const Line& line : Lines) {
            const CellSet all = 1u << line[0] | 1u << line[1] | 1u << line[2];
            holds[cells] = holds[cells] || (cells & all) == all;
        }
    }
    return holds;
}();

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
