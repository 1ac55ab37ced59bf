#include "learning/cell_table.h"

namespace ttt {

void registerSubject(CellTables& tables, const Subject& subject) {
    for (CellTable& table : tables) {
        table.records.push_back(SubjectStat{.subject = &subject});
    }
}

void clearTraces(CellTables& tables) {
    for (CellTable& table : tables) {
        for (SubjectStat& record : table.records) {
            record.trace = 0.0f;
        }
    }
}

void recordTrace(CellTable& table) {
    for (SubjectStat& record : table.records) {
        record.trace = record.subject->value ? 1.0f : -1.0f;
    }
}

}  // namespace ttt
