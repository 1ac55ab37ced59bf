#pragma once

#include <cstdint>
#include <span>

#include "game/board.h"
#include "learning/cell_table.h"

namespace ttt {

// A candidate's score: the highest plus the lowest mean that the table's records give,
// record j reading meanTrue where subject j is true in `values` and meanFalse where it is
// false. The running highest starts at -2 and the lowest at +2, below and above every mean.
// On processors with vector instructions it scans many records at a time.
float cellScore(const CellTable& table, std::span<const std::uint8_t> values);

// The table index of the greedy move's cell: the empty cell of `board` whose table scores
// best on `values`. Candidates are scanned in table-index order and only a strictly
// higher score replaces the best, so equal scores keep the earlier cell. The board must
// have an empty cell. The learner's own greedyMove (in the driver) places the mark.
int chooseGreedyCell(const Board& board, const CellTables& tables,
                     std::span<const std::uint8_t> values);

}  // namespace ttt
