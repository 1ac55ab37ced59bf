#pragma once

#include <array>
#include <vector>

#include "game/board.h"
#include "subjects/subject.h"

namespace ttt {

// What the learner knows of one (cell, subject) pair: the outcomes of the finished games
// in which it moved into the cell while the subject was true, the same for false, and the
// trace of the game in progress. All figures are 32-bit floats, counts included.
struct SubjectStat {
    const Subject* subject = nullptr;  // not owned
    float meanTrue = 0.0f;             // sumTrue / countTrue
    float sumTrue = 0.0f;              // sum of those games' rewards
    float countTrue = 1.0f;            // 1 plus the sum of their absolute rewards
    float meanFalse = 0.0f;
    float sumFalse = 0.0f;
    float countFalse = 1.0f;
    // +1 or -1: the learner moved into this cell in the current game while the subject was
    // true or false on the board it faced; 0: it has not moved into this cell.
    float trace = 0.0f;
};

// The statistics of one cell: record j belongs to pool subject j. Records are stored in
// place, one slot each, and are never removed or reordered.
struct CellTable {
    std::vector<SubjectStat> records;
};

// The nine tables in table-index order (see transposeCell).
using CellTables = std::array<CellTable, CellCount>;

// Appends a fresh record for a subject just appended to the pool to every table.
void registerSubject(CellTables& tables, const Subject& subject);

// Sets every trace of every table to 0, leaving the statistics alone.
void clearTraces(CellTables& tables);

// Traces a learner move into this table's cell: every record gets +1 where its subject is
// true and -1 where it is false, from the values as the last encoding left them.
void recordTrace(CellTable& table);

}  // namespace ttt
