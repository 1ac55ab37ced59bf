#include "learning/cell_table.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace ttt {
namespace {

TEST(CellTable, RegisteringGivesEveryTableAFreshRecordOfItsOwn) {
    const Subject first = makeBaseSubject(-1);
    const Subject second = makeBaseSubject(-2);
    CellTables tables = makeCellTables();
    registerSubject(tables, first);
    registerSubject(tables, second);
    for (const auto& table : tables) {
        ASSERT_EQ(table->size, 2u);
        EXPECT_EQ(table->subject[0], &first);
        const SubjectStat record = table->record(1);
        EXPECT_EQ(record.subject, &second);
        EXPECT_EQ(record.meanTrue, 0.0f);
        EXPECT_EQ(record.sumTrue, 0.0f);
        EXPECT_EQ(record.countTrue, 1.0f);
        EXPECT_EQ(record.meanFalse, 0.0f);
        EXPECT_EQ(record.sumFalse, 0.0f);
        EXPECT_EQ(record.countFalse, 1.0f);
        EXPECT_EQ(record.trace, 0.0f);
    }
    tables[0]->sumTrue[1] = 5.0f;
    EXPECT_EQ(tables[1]->sumTrue[1], 0.0f) << "no record is shared between tables";
}

TEST(CellTable, TracesFollowSubjectValuesAndClearWithoutTouchingStatistics) {
    Subject yes = makeBaseSubject(-1);
    const Subject no = makeBaseSubject(-2);
    yes.value = true;
    CellTables tables = makeCellTables();
    registerSubject(tables, yes);
    registerSubject(tables, no);
    CellTable& taken = *tables[5];
    taken.sumTrue[0] = 3.0f;
    taken.meanFalse[1] = -0.25f;

    recordTrace(taken);
    EXPECT_EQ(taken.trace[0], 1.0f);
    EXPECT_EQ(taken.trace[1], -1.0f) << "a false subject traces -1, not 0";
    for (int t = 0; t < CellCount; ++t) {
        if (t != 5) {
            EXPECT_EQ(tables[t]->trace[0], 0.0f) << "table " << t;
        }
    }

    clearTraces(tables);
    for (const auto& table : tables) {
        EXPECT_EQ(table->trace[0], 0.0f);
        EXPECT_EQ(table->trace[1], 0.0f);
    }
    EXPECT_EQ(taken.sumTrue[0], 3.0f);
    EXPECT_EQ(taken.meanFalse[1], -0.25f);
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
