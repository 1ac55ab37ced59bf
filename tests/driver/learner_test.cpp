/*
 * Checks what a Learner has done once its constructor returns: the pool is built, the tables match
 * it, the start-up lines are written and the generator has advanced. The fixture builds a learner
 * on a fixed clock, which makes the results repeatable.
 */
#include "driver/learner.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "driver/console_view.h"
#include "subjects/generation.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::fixedClock;
using support::FixedSecond;

class BuiltLearner : public ::testing::Test {
protected:
    // The order of the members matters: the view refers to the stream and the learner to the view,
    // and members are built in order of declaration.
    std::ostringstream out;
    ConsoleView view{out};
    Learner learner{fixedClock(), &view};
};

TEST_F(BuiltLearner, EveryTableHoldsOneFreshRecordPerSubject) {
    for (const auto& table : learner.cellTables) {
        ASSERT_EQ(table->size, learner.pool.size());
        EXPECT_TRUE(support::untraced(*table));
    }
    // Strictly more than the base subjects means that at least one random composite was kept.
    EXPECT_GT(learner.pool.size(), static_cast<std::size_t>(BaseSubjectCount));
    EXPECT_LE(learner.pool.size(), poolCapacity(GenerationAttempts));
}

TEST_F(BuiltLearner, WritesTheStartUpLines) {
    const std::string expected = "Generating new subjects........Done!\nNumber of subjects " +
                                 std::to_string(learner.pool.size()) + "\n";
    EXPECT_EQ(out.str(), expected);
}

// The generator is seeded from the clock and stands after exactly three draws per
// attempt once the pool is built.
TEST_F(BuiltLearner, DrawsFromItsGeneratorSeededByTheClock) {
    std::mt19937 engine(static_cast<std::uint32_t>(FixedSecond));
    engine.discard(3 * GenerationAttempts);
    // A draw is the engine's 32-bit number without its lowest bit, so it lies in 0 to 2147483647.
    EXPECT_EQ(learner.random.draw(), engine() >> 1);
}

TEST(GenerationSeed, DifferentSecondsGiveDifferentPools) {
    const Learner a(fixedClock(FixedSecond));
    const Learner b(fixedClock(FixedSecond + 1));
    const auto subjectsOf = [](const Learner& learner) {
        const auto subjects = learner.pool.subjects();
        return std::vector<Subject>(subjects.begin(), subjects.end());
    };
    EXPECT_NE(subjectsOf(a), subjectsOf(b));
}

}  // namespace
}  // namespace ttt
