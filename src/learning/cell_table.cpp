#include "learning/cell_table.h"

#include <algorithm>
#include <cassert>

namespace ttt {

void CellTable::append(const SubjectStat& record) {
    assert(size < MaxSubjects);
    subject[size] = record.subject;
    meanTrue[size] = record.meanTrue;
    sumTrue[size] = record.sumTrue;
    countTrue[size] = record.countTrue;
    meanFalse[size] = record.meanFalse;
    sumFalse[size] = record.sumFalse;
    countFalse[size] = record.countFalse;
    trace[size] = record.trace;
    ++size;
}

SubjectStat CellTable::record(std::size_t index) const {
    return SubjectStat{.subject = subject[index],
                       .meanTrue = meanTrue[index],
                       .sumTrue = sumTrue[index],
                       .countTrue = countTrue[index],
                       .meanFalse = meanFalse[index],
                       .sumFalse = sumFalse[index],
                       .countFalse = countFalse[index],
                       .trace = trace[index]};
}

CellTables makeCellTables() {
    CellTables tables;
    for (auto& table : tables) {
        table = std::make_unique<CellTable>();
    }
    return tables;
}

void registerSubject(CellTables& tables, const Subject& subject) {
    for (auto& table : tables) {
        table->append(SubjectStat{.subject = &subject});
    }
}

void clearTraces(CellTables& tables) {
    for (auto& table : tables) {
        std::fill_n(table->trace.begin(), table->size, 0.0f);
    }
}

void recordTrace(CellTable& table) {
    for (std::size_t j = 0; j < table.size; ++j) {
        table.trace[j] = table.subject[j]->value ? 1.0f : -1.0f;
    }
}

}  // namespace ttt
