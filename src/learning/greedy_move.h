#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "game/board.h"
#include "learning/cell_table.h"

namespace ttt {

// A candidate's score: the highest plus the lowest mean that the table's records give,
// record j reading meanTrue where the value in slot j of `values` is true and meanFalse
// where it is false. The running highest starts at -2 and the lowest at +2, below and
// above every mean. On processors with vector instructions it scans many records at a
// time.
float cellScore(const CellTable& table, std::span<const std::uint8_t> values);
// The same on values one bit each, bit j % 64 of word j / 64, as encoded positions keep them.
float cellScore(const CellTable& table, std::span<const std::uint64_t> row);

// One empty cell as the greedy move weighs it: its cell and its table's score.
struct GreedyCandidate {
    TableCell cell{0};
    float score = 0.0f;
};

// What the greedy move makes of a position: every empty cell of `board` with its table's
// score on `values`, in table order, and the cell it takes, the one that scores best.
// Candidates are scanned in table order and only a strictly higher score replaces the
// best, so equal scores keep the earlier cell. The board must have an empty cell.
struct GreedyChoice {
    TableCell chosen{0};
    std::array<GreedyCandidate, CellCount> candidates{};
    int count = 0;  // the empty cells
    std::span<const GreedyCandidate> scored() const {
        return std::span(candidates).first(static_cast<std::size_t>(count));
    }
};
GreedyChoice greedyChoice(const Board& board, const CellTables& tables,
                          std::span<const std::uint8_t> values);

// The cell of the greedy move: greedyChoice's choice. The learner's own greedyMove (in the
// driver) places the mark.
TableCell chooseGreedyCell(const Board& board, const CellTables& tables,
                           std::span<const std::uint8_t> values);

}  // namespace ttt
