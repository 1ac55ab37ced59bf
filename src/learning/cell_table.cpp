#include "learning/cell_table.h"

#include <algorithm>
#include <cassert>

namespace ttt {

CellTables makeCellTables() {
    CellTables tables;
    for (auto& table : tables) {
        table = std::make_unique<CellTable>();
    }
    return tables;
}

void registerSubject(CellTables& tables) {
    constexpr SubjectStat fresh;
    static_assert(fresh.sumTrue + fresh.sumFalse == CellTable{}.sumBoth &&
                      fresh.countTrue + fresh.countFalse == CellTable{}.countBoth,
                  "a fresh record's False sum and count follow from a fresh table's totals");
    for (auto& table : tables) {
        const std::size_t j = table->size;
        // A record added after learning would not share the table's totals.
        assert(j < MaxSubjects && table->sumBoth == 0.0f && table->countBoth == 2.0f);
        table->meanTrue[j] = fresh.meanTrue;
        table->sumTrue[j] = fresh.sumTrue;
        table->countTrue[j] = fresh.countTrue;
        table->meanFalse[j] = fresh.meanFalse;
        ++table->size;
    }
}

void clearTraces(CellTables& tables) {
    for (auto& table : tables) {
        table->traced = false;
    }
}

void recordTrace(CellTable& table, std::span<const std::uint8_t> values) {
    assert(!table.traced && values.size() >= table.size);
    std::copy_n(values.begin(), table.size, table.tracedValue.begin());
    table.traced = true;
}

}  // namespace ttt
