#include "learning/learn.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <random>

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
    SubjectStat& record = quiet.learner.cellTables[4].records[0];

    record.trace = 1.0f;
    learn(quiet.learner, 1);
    EXPECT_EQ(record.sumTrue, 1.0f);
    EXPECT_EQ(record.countTrue, 2.0f);
    EXPECT_EQ(record.meanTrue, 0.5f);

    learn(quiet.learner, -1);
    EXPECT_EQ(record.sumTrue, 0.0f);
    EXPECT_EQ(record.countTrue, 3.0f);
    EXPECT_EQ(record.meanTrue, 0.0f);

    SubjectStat& fresh = quiet.learner.cellTables[4].records[1];
    fresh.trace = -1.0f;
    learn(quiet.learner, -1);
    EXPECT_EQ(fresh.sumFalse, -1.0f);
    EXPECT_EQ(fresh.countFalse, 2.0f);
    EXPECT_EQ(fresh.meanFalse, -0.5f);
    EXPECT_EQ(fresh.meanTrue, 0.0f) << "the True triple stays";
    EXPECT_EQ(fresh.countTrue, 1.0f);
}

// Random games' worth of traces and rewards, checked record by record against a copy taken
// before each update.
TEST(Learn, ChangesExactlyOneTripleOfEachTracedRecordAndKeepsMeansInside) {
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    std::mt19937 engine(7);
    for (int game = 0; game < 40; ++game) {
        clearTraces(learner.cellTables);
        // Up to five traced tables with a random mix of +1 and -1.
        for (int move = 0; move < 5; ++move) {
            CellTable& table = learner.cellTables[engine() % CellCount];
            for (SubjectStat& record : table.records) {
                record.trace = engine() % 2 ? 1.0f : -1.0f;
            }
        }
        const CellTables before = learner.cellTables;
        const std::int32_t reward = engine() % 2 ? 1 : -1;
        learn(learner, reward);

        for (int t = 0; t < CellCount; ++t) {
            for (std::size_t j = 0; j < before[t].records.size(); ++j) {
                const SubjectStat& old = before[t].records[j];
                const SubjectStat& now = learner.cellTables[t].records[j];
                if (old.trace == 0.0f) {
                    ASSERT_TRUE(sameBits(old, now)) << "table " << t << ", record " << j;
                    continue;
                }
                const bool isTrue = old.trace > 0.0f;
                ASSERT_EQ(now.trace, old.trace);
                ASSERT_EQ(isTrue ? now.meanFalse : now.meanTrue,
                          isTrue ? old.meanFalse : old.meanTrue);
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
    SubjectStat& record = quiet.learner.cellTables[8].records[0];
    record.trace = 1.0f;
    for (int game = 0; game < 500; ++game) {
        learn(quiet.learner, 1);
        ASSERT_LT(record.meanTrue, 1.0f);
    }
    record.trace = -1.0f;
    for (int game = 0; game < 500; ++game) {
        learn(quiet.learner, -1);
        ASSERT_GT(record.meanFalse, -1.0f);
    }
}

TEST(Learn, RewardZeroKeepsSumsAndCounts) {
    QuietLearner quiet;
    SubjectStat& record = quiet.learner.cellTables[0].records[3];
    record.trace = 1.0f;
    learn(quiet.learner, 1);
    const SubjectStat before = record;
    learn(quiet.learner, 0);
    EXPECT_TRUE(sameBits(before, record));
}

}  // namespace
}  // namespace ttt
