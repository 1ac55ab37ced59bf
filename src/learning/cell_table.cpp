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
        table->trace[j] = fresh.trace;
        ++table->size;
    }
}

void clearTraces(CellTables& tables) {
    for (auto& table : tables) {
        std::fill_n(table->trace.begin(), table->size, 0.0f);
    }
}

void recordTrace(CellTable& table, std::span<const std::uint8_t> values) {
    assert(values.size() >= table.size);
    for (std::size_t j = 0; j < table.size; ++j) {
        table.trace[j] = values[j] ? 1.0f : -1.0f;
    }
}

}  // namespace ttt
