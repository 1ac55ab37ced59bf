/*
 * Exercises the nine per-cell tables at small sizes: their fresh state, their traces, and the
 * mapping between table and board numbering. The tests that need tables build their own set, write
 * to it directly or through recordTrace, and also look at tables that were not written. A trace is
 * positive for a true subject, -1 for a false one and 0 where nothing was recorded.
 */
#include "learning/cell_table.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fixtures.h"

namespace ttt {
namespace {

using support::recordOf;
using support::smallTables;
using support::tracedFromValues;
using support::untraced;

TEST(CellTable, RegisteringGivesEveryTableAFreshRecordOfItsOwn) {
    CellTables tables = smallTables(2);
    for (const auto& table : tables) {
        ASSERT_EQ(table->size, 2u);
        const SubjectStat record = recordOf(*table, 1);
        EXPECT_EQ(record.meanTrue, 0.0f);
        EXPECT_EQ(record.sumTrue, 0.0f);
        // Counts start at 1 while sums start at 0, so sum / count is defined before the first
        // game.
        EXPECT_EQ(record.countTrue, 1.0f);
        EXPECT_EQ(record.meanFalse, 0.0f);
        EXPECT_EQ(record.sumFalse, 0.0f);
        EXPECT_EQ(record.countFalse, 1.0f);
        EXPECT_EQ(table->trace(1), 0.0f);
    }
    tables[0]->sumTrue[1] = 5.0f;
    EXPECT_EQ(tables[1]->sumTrue[1], 0.0f) << "no record is shared between tables";
}

TEST(CellTable, TracesFollowSubjectValuesAndTouchNoOtherTable) {
    CellTables tables = smallTables(5);
    const std::vector<std::uint8_t> values = {1, 0, 0, 1, 1};
    recordTrace(*tables[5], values);
    EXPECT_TRUE(tracedFromValues(*tables[5], values));
    EXPECT_EQ(tables[5]->trace(1), -1.0f) << "a false subject traces -1, not 0";
    for (int t = 0; t < CellCount; ++t) {
        if (t != 5) {
            EXPECT_TRUE(untraced(*tables[t])) << "table " << t;
        }
    }
}

TEST(CellTable, ClearingEmptiesTheTracesOfAllNineTablesAndKeepsTheStatistics) {
    CellTables tables = smallTables(3);
    const std::vector<std::uint8_t> values = {1, 0, 1};
    for (int t = 0; t < CellCount; ++t) {
        recordTrace(*tables[t], values);
        // Table 0 receives 0, which a fresh sum holds too, so it is tables 1 to 8 that prove the
        // sums survive.
        tables[t]->sumTrue[0] = static_cast<float>(t);
        tables[t]->meanFalse[2] = -0.25f;
    }
    clearTraces(tables);
    for (int t = 0; t < CellCount; ++t) {
        EXPECT_TRUE(untraced(*tables[t])) << "table " << t;
        EXPECT_EQ(tables[t]->sumTrue[0], static_cast<float>(t));
        EXPECT_EQ(tables[t]->meanFalse[2], -0.25f);
    }
}

TEST(CellTable, TableOrderTransposesTheBoardOrder) {
    // Entry t equals 3 * (t % 3) + t / 3: table 5 is row 1, column 2, which the board numbers 3 *
    // 2 + 1 = 7.
    const int boardOfTable[CellCount] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    for (int t = 0; t < CellCount; ++t) {
        EXPECT_EQ(toBoard(TableCell(t)), BoardCell(boardOfTable[t]));
        EXPECT_EQ(toTable(BoardCell(boardOfTable[t])), TableCell(t));
    }
}

}  // namespace
}  // namespace ttt
