/*
 * Checks how a pool is filled: first the base subjects in a fixed order, then composites made from
 * random draws. The composites are compared one by one with a separate model that replays the same
 * seed, so the order and number of draws matter as much as the formulas. One draw more or less
 * would shift everything after it.
 */
#include "subjects/generation.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/fixtures.h"

namespace ttt {
namespace {

using support::CountingDraws;
using support::FixedSecond;

TEST(Generation, BaseSubjectsComeFirstWithTheirKeys) {
    SubjectPool pool;
    appendBaseSubjects(pool);
    ASSERT_EQ(pool.size(), static_cast<std::size_t>(BaseSubjectCount));
    for (int index = 0; index < BaseSubjectCount; ++index) {
        // Keys count down from -1, so index 0 has key -1 and index 26 has key -27.
        EXPECT_EQ(pool[index], makeBaseSubject(-(index + 1)));
    }
    EXPECT_EQ(baseSubjectIndex(MarkEmpty, TableCell(0)), BaseEmpty);
    EXPECT_EQ(baseSubjectIndex(MarkTeacher, TableCell(0)), 9);
    EXPECT_EQ(baseSubjectIndex(MarkLearner, TableCell(8)), 26);
}

// What one composite names: operator and operand pool indices.
struct Formula {
    int op, left, right;
    // Equality is strict about operand order, unlike the duplicate search below, so a composite
    // stored with its operands swapped fails the comparison.
    bool operator==(const Formula&) const = default;
};

// Generation done again from scratch with the same engine: three draws per attempt,
// right operand, left operand, operator, and a plain search for duplicates.
std::vector<Formula> modelComposites(std::mt19937& engine) {
    // Dropping the lowest bit leaves a value of 31 bits, which fits a non-negative int.
    auto draw = [&engine] { return engine() >> 1; };
    std::vector<Formula> composites;
    for (int attempt = 0; attempt < GenerationAttempts; ++attempt) {
        // The size grows only when a composite is kept, yet a refused attempt has still used up
        // its three draws.
        const auto size = static_cast<std::uint32_t>(BaseSubjectCount + composites.size());
        const int right = static_cast<int>(draw() % size);
        const int left = static_cast<int>(draw() % size);
        const int op = static_cast<int>(draw() % 4);
        bool duplicate = false;
        for (const Formula& f : composites) {
            // A negation is compared by its left operand alone; other operators match in either
            // order. And of 4 and 9 repeats And of 9 and 4, while Not of 4 repeats any earlier Not
            // of 4, whatever stands on the right.
            duplicate |= op == OpNot ? f.op == OpNot && f.left == left
                                     : f.op == op && ((f.left == left && f.right == right) ||
                                                      (f.left == right && f.right == left));
        }
        if (!duplicate) {
            composites.push_back({op, left, right});
        }
    }
    return composites;
}

TEST(Generation, CompositesMatchAnIndependentReplayOfTheDraws) {
    std::mt19937 engine(static_cast<std::uint32_t>(FixedSecond));
    const std::vector<Formula> expected = modelComposites(engine);

    SubjectPool pool;
    appendBaseSubjects(pool);
    CountingDraws draws(static_cast<std::uint32_t>(FixedSecond));
    std::vector<std::size_t> drawsAtProgress;
    appendRandomComposites(pool, draws, [&] { drawsAtProgress.push_back(draws.used()); });

    // Sizes must agree before the loop, which indexes the pool by the model's length.
    ASSERT_EQ(pool.size(), BaseSubjectCount + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::size_t index = BaseSubjectCount + i;
        const Subject& composite = pool[index];
        ASSERT_FALSE(composite.isBase());
        ASSERT_EQ((Formula{composite.code, static_cast<int>(composite.left),
                           static_cast<int>(composite.right)}),
                  expected[i])
            << "composite at pool index " << index;
        ASSERT_LT(composite.left, index) << "operands stand before";
        ASSERT_LT(composite.right, index);
    }
    EXPECT_EQ(draws.used(), 3u * GenerationAttempts) << "three draws per attempt";
    // Progress comes before attempts 0, 1000, ..., 7000, each before its draws.
    EXPECT_EQ(drawsAtProgress,
              (std::vector<std::size_t>{0, 3000, 6000, 9000, 12000, 15000, 18000, 21000}));
}

}  // namespace
}  // namespace ttt
