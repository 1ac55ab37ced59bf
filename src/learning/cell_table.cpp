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
    for (auto& table : tables) {
        const std::size_t j = table->size;
        assert(j < MaxSubjects);
        table->meanTrue[j] = fresh.meanTrue;
        table->sumTrue[j] = fresh.sumTrue;
        table->countTrue[j] = fresh.countTrue;
        table->meanFalse[j] = fresh.meanFalse;
        table->sumFalse[j] = fresh.sumFalse;
        table->countFalse[j] = fresh.countFalse;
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
