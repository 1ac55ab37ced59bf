/*
 * Creates, copies and extends the per-cell tables, and sets or clears their traces. Records are
 * appended to all tables in step, so an index means the same subject in each. Registration has to
 * precede learning, since a new record must fit the totals its table shares. A table's trace must
 * be cleared before it can be recorded again.
 */
#include "learning/cell_table.h"

#include <algorithm>
#include <cassert>

namespace ttt {

CellTable::CellTable(std::size_t room)
    : capacity(room),
      meanTrue(std::make_unique_for_overwrite<float[]>(room)),
      sumTrue(std::make_unique_for_overwrite<float[]>(room)),
      countTrue(std::make_unique_for_overwrite<float[]>(room)),
      meanFalse(std::make_unique_for_overwrite<float[]>(room)),
      tracedValue(std::make_unique_for_overwrite<std::uint8_t[]>(room)) {}

CellTables makeCellTables(std::size_t capacity) {
    CellTables tables;
    for (auto& table : tables) {
        table = std::make_unique<CellTable>(capacity);
    }
    return tables;
}

CellTables copyOfCellTables(const CellTables& tables) {
    CellTables copies;
    for (std::size_t t = 0; t < CellCount; ++t) {
        const CellTable& table = *tables[t];
        auto copy = std::make_unique<CellTable>(table.capacity);
        copy->size = table.size;
        copy->traced = table.traced;
        copy->sumBoth = table.sumBoth;
        copy->countBoth = table.countBoth;
        // Entries from size on have never been written, so only the first n are copied.
        const std::size_t n = table.size;
        std::copy_n(table.meanTrue.get(), n, copy->meanTrue.get());
        std::copy_n(table.sumTrue.get(), n, copy->sumTrue.get());
        std::copy_n(table.countTrue.get(), n, copy->countTrue.get());
        std::copy_n(table.meanFalse.get(), n, copy->meanFalse.get());
        // Without the flag, the bytes may be unwritten or left from an earlier trace, and trace()
        // ignores them.
        if (table.traced) {
            std::copy_n(table.tracedValue.get(), n, copy->tracedValue.get());
        }
        copies[t] = std::move(copy);
    }
    return copies;
}

void registerSubject(CellTables& tables) {
    constexpr SubjectStat fresh;
    static_assert(fresh.sumTrue + fresh.sumFalse == CellTable::FreshSumBoth &&
                      fresh.countTrue + fresh.countFalse == CellTable::FreshCountBoth,
                  "a fresh record's False sum and count follow from a fresh table's totals");
    for (auto& table : tables) {
        // The old size is the new record's index: a table of 5 gets record 5 and size 6.
        const std::size_t j = table->size;
        // A record added after learning would not share the table's totals.
        assert(j < table->capacity && table->sumBoth == CellTable::FreshSumBoth &&
               table->countBoth == CellTable::FreshCountBoth);
        table->meanTrue[j] = fresh.meanTrue;
        table->sumTrue[j] = fresh.sumTrue;
        table->countTrue[j] = fresh.countTrue;
        table->meanFalse[j] = fresh.meanFalse;
        ++table->size;
    }
}

void clearTraces(CellTables& tables) {
    for (auto& table : tables) {
        // Dropping the flag is enough: trace() then returns 0 whatever bytes remain, and the next
        // recordTrace overwrites them.
        table->traced = false;
    }
}

void recordTrace(CellTable& table, std::span<const std::uint8_t> values) {
    assert(!table.traced && values.size() >= table.size);
    std::copy_n(values.begin(), table.size, table.tracedValue.get());
    table.traced = true;
}

}  // namespace ttt
