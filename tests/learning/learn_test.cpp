#include "learning/learn.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <random>
#include <vector>

#include "driver/learner.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::QuietLearner;

bool sameBits(const SubjectStat& a, const SubjectStat& b) {
    const auto bits = [](const SubjectStat& s) {
        return std::array{
            std::bit_cast<std::uint32_t>(s.meanTrue),  std::bit_cast<std::uint32_t>(s.sumTrue),
            std::bit_cast<std::uint32_t>(s.countTrue), std::bit_cast<std::uint32_t>(s.meanFalse),
            std::bit_cast<std::uint32_t>(s.sumFalse),  std::bit_cast<std::uint32_t>(s.countFalse),
            std::bit_cast<std::uint32_t>(s.trace)};
    };
    return a.subject == b.subject && bits(a) == bits(b);
}

TEST(Learn, WorkedExampleOfOneRecord) {
    QuietLearner quiet;
    CellTable& table = *quiet.learner.cellTables[4];

    table.trace[0] = 1.0f;
    learn(quiet.learner, 1);
    EXPECT_EQ(table.sumTrue[0], 1.0f);
    EXPECT_EQ(table.countTrue[0], 2.0f);
    EXPECT_EQ(table.meanTrue[0], 0.5f);

    learn(quiet.learner, -1);
    EXPECT_EQ(table.sumTrue[0], 0.0f);
    EXPECT_EQ(table.countTrue[0], 3.0f);
    EXPECT_EQ(table.meanTrue[0], 0.0f);

    table.trace[1] = -1.0f;
    learn(quiet.learner, -1);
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
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    std::mt19937 engine(7);
    for (int game = 0; game < 40; ++game) {
        clearTraces(learner.cellTables);
        for (int move = 0; move < 5; ++move) {
            CellTable& table = *learner.cellTables[engine() % CellCount];
            for (std::size_t j = 0; j < table.size; ++j) {
                const auto draw = engine() % 16;
                table.trace[j] = draw == 0 ? 0.0f : draw % 2 ? 1.0f : -1.0f;
            }
        }
        std::vector<CellTable> before;
        for (const auto& table : learner.cellTables) {
            before.push_back(*table);
        }
        const std::int32_t reward = engine() % 2 ? 1 : -1;
        learn(learner, reward);

        for (int t = 0; t < CellCount; ++t) {
            for (std::size_t j = 0; j < before[t].size; ++j) {
                const SubjectStat old = before[t].record(j);
                const SubjectStat now = learner.cellTables[t]->record(j);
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
    QuietLearner quiet;
    CellTable& table = *quiet.learner.cellTables[8];
    table.trace[0] = 1.0f;
    for (int game = 0; game < 500; ++game) {
        learn(quiet.learner, 1);
        ASSERT_LT(table.meanTrue[0], 1.0f);
    }
    table.trace[0] = -1.0f;
    for (int game = 0; game < 500; ++game) {
        learn(quiet.learner, -1);
        ASSERT_GT(table.meanFalse[0], -1.0f);
    }
}

TEST(Learn, RewardZeroKeepsEveryBit) {
    QuietLearner quiet;
    CellTable& table = *quiet.learner.cellTables[0];
    table.trace[3] = 1.0f;
    table.trace[4] = -1.0f;
    learn(quiet.learner, 1);
    const SubjectStat before3 = table.record(3);
    const SubjectStat before4 = table.record(4);
    learn(quiet.learner, 0);
    EXPECT_TRUE(sameBits(before3, table.record(3)));
    EXPECT_TRUE(sameBits(before4, table.record(4)));
}

}  // namespace
}  // namespace ttt
