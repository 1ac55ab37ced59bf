#include "learning/learn.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <random>
#include <vector>

#include "support/fixtures.h"

namespace ttt {
namespace {

using support::recordOf;
using support::smallTables;

bool sameBits(const SubjectStat& a, const SubjectStat& b) {
    const auto bits = [](const SubjectStat& s) {
        return std::array{
            std::bit_cast<std::uint32_t>(s.meanTrue),  std::bit_cast<std::uint32_t>(s.sumTrue),
            std::bit_cast<std::uint32_t>(s.countTrue), std::bit_cast<std::uint32_t>(s.meanFalse),
            std::bit_cast<std::uint32_t>(s.sumFalse),  std::bit_cast<std::uint32_t>(s.countFalse),
            std::bit_cast<std::uint32_t>(s.trace)};
    };
    return bits(a) == bits(b);
}

TEST(Learn, WorkedExampleOfOneRecord) {
    CellTables tables = smallTables(2);
    CellTable& table = *tables[4];

    table.trace[0] = 1.0f;
    learn(tables, 1);
    EXPECT_EQ(table.sumTrue[0], 1.0f);
    EXPECT_EQ(table.countTrue[0], 2.0f);
    EXPECT_EQ(table.meanTrue[0], 0.5f);

    learn(tables, -1);
    EXPECT_EQ(table.sumTrue[0], 0.0f);
    EXPECT_EQ(table.countTrue[0], 3.0f);
    EXPECT_EQ(table.meanTrue[0], 0.0f);

    table.trace[1] = -1.0f;
    learn(tables, -1);
    EXPECT_EQ(table.sumFalse[1], -1.0f);
    EXPECT_EQ(table.countFalse[1], 2.0f);
    EXPECT_EQ(table.meanFalse[1], -0.5f);
    EXPECT_EQ(table.meanTrue[1], 0.0f) << "the True triple stays";
    EXPECT_EQ(table.countTrue[1], 1.0f);
}

// Random games' worth of traces and rewards, checked record by record against a copy taken
// before each update. Some traced tables keep a few untraced records, which must stay as
// they were even beside traced ones.
TEST(Learn, ChangesExactlyOneTripleOfEachTracedRecordAndKeepsMeansInside) {
    CellTables tables = smallTables(37);
    std::mt19937 engine(7);
    for (int game = 0; game < 40; ++game) {
        clearTraces(tables);
        for (int move = 0; move < 5; ++move) {
            CellTable& table = *tables[engine() % CellCount];
            for (std::size_t j = 0; j < table.size; ++j) {
                const auto draw = engine() % 16;
                table.trace[j] = draw == 0 ? 0.0f : draw % 2 ? 1.0f : -1.0f;
            }
        }
        std::vector<CellTable> before;
        for (const auto& table : tables) {
            before.push_back(*table);
        }
        const std::int32_t reward = engine() % 2 ? 1 : -1;
        learn(tables, reward);

        for (int t = 0; t < CellCount; ++t) {
            for (std::size_t j = 0; j < before[t].size; ++j) {
                const SubjectStat old = recordOf(before[t], j);
                const SubjectStat now = recordOf(*tables[t], j);
                if (old.trace == 0.0f) {
                    ASSERT_TRUE(sameBits(old, now)) << "table " << t << ", record " << j;
                    continue;
                }
                const bool isTrue = old.trace > 0.0f;
                ASSERT_EQ(now.trace, old.trace);
                ASSERT_EQ(isTrue ? now.meanFalse : now.meanTrue,
                          isTrue ? old.meanFalse : old.meanTrue);
                ASSERT_EQ(isTrue ? now.sumFalse : now.sumTrue, isTrue ? old.sumFalse : old.sumTrue);
                ASSERT_EQ(isTrue ? now.countFalse : now.countTrue,
                          isTrue ? old.countFalse : old.countTrue);
                const float sum = isTrue ? now.sumTrue : now.sumFalse;
                const float count = isTrue ? now.countTrue : now.countFalse;
                const float mean = isTrue ? now.meanTrue : now.meanFalse;
                ASSERT_EQ(sum, (isTrue ? old.sumTrue : old.sumFalse) + reward);
                ASSERT_EQ(count, (isTrue ? old.countTrue : old.countFalse) + 1.0f);
                ASSERT_EQ(mean, sum / count);
                ASSERT_GT(mean, -1.0f);
                ASSERT_LT(mean, 1.0f);
            }
        }
    }
}

TEST(Learn, LongRunsOfOneOutcomeKeepMeansStrictlyInside) {
    CellTables tables = smallTables(1);
    CellTable& table = *tables[8];
    table.trace[0] = 1.0f;
    for (int game = 0; game < 500; ++game) {
        learn(tables, 1);
        ASSERT_LT(table.meanTrue[0], 1.0f);
    }
    table.trace[0] = -1.0f;
    for (int game = 0; game < 500; ++game) {
        learn(tables, -1);
        ASSERT_GT(table.meanFalse[0], -1.0f);
    }
}

TEST(Learn, RewardZeroKeepsEveryBit) {
    CellTables tables = smallTables(5);
    CellTable& table = *tables[0];
    table.trace[3] = 1.0f;
    table.trace[4] = -1.0f;
    learn(tables, 1);
    const SubjectStat before3 = recordOf(table, 3);
    const SubjectStat before4 = recordOf(table, 4);
    learn(tables, 0);
    EXPECT_TRUE(sameBits(before3, recordOf(table, 3)));
    EXPECT_TRUE(sameBits(before4, recordOf(table, 4)));
}

}  // namespace
}  // namespace ttt
