#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "game/board.h"
#include "learning/cell_table.h"
#include "subjects/subject_pool.h"

namespace ttt::explain {

// A record of a cell's table as the greedy move reads it on a position: its subject, the
// subject's value there, the mean that the value selects, the games behind that mean and
// how many of them were not lost.
struct RecordRead {
    PoolIndex subject = 0;
    bool value = false;
    float mean = 0.0f;
    std::uint32_t games = 0;
    std::uint32_t notLost = 0;
};

// The `count` records of `table` that read the highest means on the values that `pool`
// holds, highest first, and the `count` that read the lowest, lowest first; among equal
// means the lower pool index comes first. The first of each gave the cell's high and its
// low.
std::vector<RecordRead> highestRecords(const CellTable& table, const SubjectPool& pool,
                                       std::size_t count);
std::vector<RecordRead> lowestRecords(const CellTable& table, const SubjectPool& pool,
                                      std::size_t count);

// On how many of `positions` each subject of the pool is true, by pool index. The pool
// is left encoded for the last position.
std::vector<std::uint32_t> truthCounts(SubjectPool& pool, std::span<const Board> positions);

}  // namespace ttt::explain
