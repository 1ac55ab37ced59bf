#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "game/board.h"
#include "subjects/subject_pool.h"

namespace ttt {

// What the learner knows of one (cell, subject) pair: the outcomes of the finished games
// in which it moved into the cell while the subject was true, the same for false, and the
// trace of the game in progress (see CellTable). All figures are 32-bit floats, counts
// included. A fresh record holds these initial values.
struct SubjectStat {
    float meanTrue = 0.0f;   // sumTrue / countTrue
    float sumTrue = 0.0f;    // sum of those games' rewards
    float countTrue = 1.0f;  // 1 plus the sum of their absolute rewards
    float meanFalse = 0.0f;
    float sumFalse = 0.0f;
    float countFalse = 1.0f;
};

// The statistics of one cell: record j belongs to the subject whose value stands in the
// pool's slot j, so a record is known by its index alone. Records are only appended and
// never move. They are stored field by field, each field in an array of its own with room
// for the whole pool: the scans of a move read one or two fields of every record of a
// table, and these arrays keep what they read contiguous, free of the rest, and known not
// to overlap, so the loops over them vectorize.
//
// The learner takes a cell at most once per game and then traces every record of its
// table, so a table's traces are either all 0 or all +1 and -1. They are kept as a flag
// per table and, while it is set, one byte per record: the subject's value at the move, 1
// for a trace of +1 and 0 for -1.
//
// For the same reason every record of a table has learned from the same games: each of
// them added its reward to one of the record's two sums and its weight to one of its two
// counts. So sumTrue + sumFalse is the same for every record of a table, and so is
// countTrue + countFalse. The table keeps these two totals, and each record its True sum
// and count; the False ones follow exactly, since all of them are whole numbers far below
// 2^24. The learning update then streams four arrays instead of six.
struct CellTable {
    // A table with room for `capacity` records.
    explicit CellTable(std::size_t capacity);

    std::size_t capacity = 0;
    std::size_t size = 0;  // records appended so far
    bool traced = false;   // false: every trace of the table is 0
    static constexpr float FreshSumBoth = 0.0f;
    static constexpr float FreshCountBoth = 2.0f;
    float sumBoth = FreshSumBoth;      // sumTrue + sumFalse, the same for every record
    float countBoth = FreshCountBoth;  // countTrue + countFalse, the same for every record
    // Each record is written when it is appended, and not read before.
    std::unique_ptr<float[]> meanTrue;
    std::unique_ptr<float[]> sumTrue;
    std::unique_ptr<float[]> countTrue;
    std::unique_ptr<float[]> meanFalse;
    std::unique_ptr<std::uint8_t[]> tracedValue;  // read only while traced

    float sumFalse(std::size_t j) const { return sumBoth - sumTrue[j]; }
    float countFalse(std::size_t j) const { return countBoth - countTrue[j]; }

    // The trace of record j: +1, -1 or 0.
    float trace(std::size_t j) const {
        if (!traced) {
            return 0.0f;
        }
        return tracedValue[j] != 0 ? 1.0f : -1.0f;
    }
};

// The games behind record j's mean on the side that `value` selects. Each game that learn
// folds in adds its reward's weight, |reward|, to the count of one side, which starts at 1.
// The training's rewards are +1 and -1, so the count is one more than the games; a count
// holds more than games only if other rewards are learned.
inline std::uint32_t gamesBehind(const CellTable& table, std::size_t j, bool value) {
    return static_cast<std::uint32_t>(value ? table.countTrue[j] : table.countFalse(j)) - 1;
}

// Of those games, the ones not lost: each drawn (or won) game adds +1 to the side's sum and
// each lost one -1, so the sum is the games not lost less the lost ones.
inline std::uint32_t gamesNotLost(const CellTable& table, std::size_t j, bool value) {
    const auto sum = static_cast<std::int64_t>(value ? table.sumTrue[j] : table.sumFalse(j));
    return static_cast<std::uint32_t>((sum + gamesBehind(table, j, value)) / 2);
}

// The nine tables in table order (see TableCell), each on the heap.
using CellTables = std::array<std::unique_ptr<CellTable>, CellCount>;

// Nine tables without records, with room for the records of a pool of `capacity`.
CellTables makeCellTables(std::size_t capacity = poolCapacity(GenerationAttempts));

// Tables that hold what `tables` hold now, records, totals and traces, with the same room.
CellTables copyOfCellTables(const CellTables& tables);

// Appends a fresh record to every table, for the subject just appended to the pool.
void registerSubject(CellTables& tables);

// Sets every trace of every table to 0, leaving the statistics alone.
void clearTraces(CellTables& tables);

// Traces a learner move into this table's cell: record j gets +1 where the value in slot j
// of `values` (the pool's values, by slot) is true and -1 where it is false. The table must
// not be traced yet in this game.
void recordTrace(CellTable& table, std::span<const std::uint8_t> values);

}  // namespace ttt
