#include "learning/cell_table.h"

#include <gtest/gtest.h>

#include "subjects/subject_pool.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

TEST(CellTable, RegisteringGivesEveryTableAFreshRecordOfItsOwn) {
    const Subject first = makeBaseSubject(-1);
    const Subject second = makeBaseSubject(-2);
    CellTables tables;
    registerSubject(tables, first);
    registerSubject(tables, second);
    for (const CellTable& table : tables) {
        ASSERT_EQ(table.records.size(), 2u);
        const SubjectStat& record = table.records[1];
        EXPECT_EQ(table.records[0].subject, &first);
        EXPECT_EQ(record.subject, &second);
        EXPECT_EQ(record.meanTrue, 0.0f);
        EXPECT_EQ(record.sumTrue, 0.0f);
        EXPECT_EQ(record.countTrue, 1.0f);
        EXPECT_EQ(record.meanFalse, 0.0f);
        EXPECT_EQ(record.sumFalse, 0.0f);
        EXPECT_EQ(record.countFalse, 1.0f);
        EXPECT_EQ(record.trace, 0.0f);
    }
    EXPECT_NE(&tables[0].records[0], &tables[1].records[0]);
}

TEST(CellTable, TracesFollowSubjectValuesAndClearWithoutTouchingStatistics) {
    Subject yes = makeBaseSubject(-1);
    Subject no = makeBaseSubject(-2);
    yes.value = true;
    CellTables tables;
    registerSubject(tables, yes);
    registerSubject(tables, no);
    tables[5].records[0].sumTrue = 3.0f;
    tables[5].records[1].meanFalse = -0.25f;

    recordTrace(tables[5]);
    EXPECT_EQ(tables[5].records[0].trace, 1.0f);
    EXPECT_EQ(tables[5].records[1].trace, -1.0f) << "a false subject traces -1, not 0";
    for (int t = 0; t < CellCount; ++t) {
        if (t != 5) {
            EXPECT_EQ(tables[t].records[0].trace, 0.0f) << "table " << t;
        }
    }

    clearTraces(tables);
    for (const CellTable& table : tables) {
        for (const SubjectStat& record : table.records) {
            EXPECT_EQ(record.trace, 0.0f);
        }
    }
    EXPECT_EQ(tables[5].records[0].sumTrue, 3.0f);
    EXPECT_EQ(tables[5].records[1].meanFalse, -0.25f);
}

TEST(CellTable, TableIndexTransposesTheBoardIndex) {
    const int boardOfTable[CellCount] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    for (int t = 0; t < CellCount; ++t) {
        EXPECT_EQ(transposeCell(t), boardOfTable[t]);
        EXPECT_EQ(transposeCell(boardOfTable[t]), t);
    }
}

}  // namespace
}  // namespace ttt
