#include "subjects/subject_pool.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "driver/learner.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::fixedClock;
using support::FixedSecond;

// A pool with the 27 base subjects and no composites.
void appendBaseSubjects(SubjectPool& pool) {
    for (int index = 0; index < BaseSubjectCount; ++index) {
        pool.append(makeBaseSubject(-(index + 1)));
    }
}

TEST(SubjectIsNew, RefusesOnlyTheSameOperatorOnTheSameOperands) {
    SubjectPool pool;
    appendBaseSubjects(pool);
    pool.append(makeCompositeSubject(OpNot, pool[0], pool[1]));  // 27
    pool.append(makeCompositeSubject(OpXor, pool[2], pool[3]));  // 28
    pool.append(makeCompositeSubject(OpAnd, pool[4], pool[4]));  // 29

    struct Case {
        const char* what;
        SubjectOp op;
        int left, right;
        bool isNew;
    };
    const Case cases[] = {
        {"a second negation, another right operand", OpNot, 0, 5, false},
        {"a second negation, the same right operand", OpNot, 0, 1, false},
        {"negating what the negation had on the right", OpNot, 1, 0, true},
        {"negating a composite", OpNot, 27, 27, true},
        {"the same operands in the same order", OpXor, 2, 3, false},
        {"the same operands swapped", OpXor, 3, 2, false},
        {"the same operands under another operator", OpOr, 2, 3, true},
        {"one operand shared", OpXor, 2, 4, true},
        {"a self-combination that exists", OpAnd, 4, 4, false},
        {"a self-combination under another operator", OpOr, 4, 4, true},
        {"a fresh self-combination", OpAnd, 5, 5, true},
        {"logically a double negation, built anew", OpNot, 27, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(subjectIsNew(pool, c.op, pool[c.left], pool[c.right]), c.isNew) << c.what;
    }
}

TEST(SubjectIsNew, BaseSubjectsNeverMakeADuplicate) {
    SubjectPool pool;
    appendBaseSubjects(pool);
    for (int op = 0; op < SubjectOpCount; ++op) {
        for (int left = 0; left < BaseSubjectCount; ++left) {
            for (int right = 0; right < BaseSubjectCount; ++right) {
                ASSERT_TRUE(
                    subjectIsNew(pool, static_cast<SubjectOp>(op), pool[left], pool[right]));
            }
        }
    }
}

// What one composite names: operator and operand pool indices.
struct Formula {
    int op, left, right;
    bool operator==(const Formula&) const = default;
};

// Generation done again from scratch with the same engine: three draws per attempt,
// right operand, left operand, operator, and a plain search for duplicates.
std::vector<Formula> modelComposites(std::mt19937& engine) {
    auto draw = [&engine] { return engine() >> 1; };
    std::vector<Formula> composites;
    for (int attempt = 0; attempt < GenerationAttempts; ++attempt) {
        const auto size = static_cast<std::uint32_t>(BaseSubjectCount + composites.size());
        const int right = static_cast<int>(draw() % size);
        const int left = static_cast<int>(draw() % size);
        const int op = static_cast<int>(draw() % 4);
        bool duplicate = false;
        for (const Formula& f : composites) {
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

class Generation : public ::testing::Test {
protected:
    std::ostringstream out;
    Learner learner{out, fixedClock()};
};

TEST_F(Generation, BaseSubjectsComeFirstWithTheirKeys) {
    for (int index = 0; index < BaseSubjectCount; ++index) {
        const Subject& base = learner.pool[index];
        EXPECT_TRUE(base.isBase);
        EXPECT_EQ(base.code, -(index + 1));
        EXPECT_EQ(base.left, nullptr);
        EXPECT_EQ(base.right, nullptr);
    }
    EXPECT_EQ(baseSubjectIndex(MarkEmpty, 0), BaseEmpty);
    EXPECT_EQ(baseSubjectIndex(MarkTeacher, 0), 9);
    EXPECT_EQ(baseSubjectIndex(MarkLearner, 8), 26);
}

TEST_F(Generation, CompositesMatchAnIndependentReplayOfTheDraws) {
    std::mt19937 engine(static_cast<std::uint32_t>(FixedSecond));
    const std::vector<Formula> expected = modelComposites(engine);

    ASSERT_EQ(learner.pool.size(), BaseSubjectCount + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::size_t index = BaseSubjectCount + i;
        const Subject& composite = learner.pool[index];
        ASSERT_FALSE(composite.isBase);
        const Formula actual{composite.code,
                             static_cast<int>(learner.pool.indexOf(*composite.left)),
                             static_cast<int>(learner.pool.indexOf(*composite.right))};
        ASSERT_EQ(actual, expected[i]) << "composite at pool index " << index;
        ASSERT_LT(actual.left, static_cast<int>(index)) << "operands stand before";
        ASSERT_LT(actual.right, static_cast<int>(index));
    }
    // Exactly three draws per attempt: the learner's generator stands where the replay's does.
    EXPECT_EQ(learner.random.draw(), engine() >> 1);
}

TEST_F(Generation, EveryTableHoldsOneRecordPerSubjectInPoolOrder) {
    for (const auto& table : learner.cellTables) {
        ASSERT_EQ(table->size, learner.pool.size());
        for (std::size_t j = 0; j < table->size; ++j) {
            ASSERT_EQ(table->subject[j], &learner.pool[j]);
        }
    }
}

TEST_F(Generation, WritesTheStartUpLines) {
    const std::string expected = "Generating new subjects........Done!\nNumber of subjects " +
                                 std::to_string(learner.pool.size()) + "\n";
    EXPECT_EQ(out.str(), expected);
}

TEST(GenerationSeed, DifferentSecondsGiveDifferentPools) {
    std::ostringstream first;
    std::ostringstream second;
    const Learner a(first, fixedClock(FixedSecond));
    const Learner b(second, fixedClock(FixedSecond + 1));
    bool differ = a.pool.size() != b.pool.size();
    for (std::size_t j = BaseSubjectCount; !differ && j < a.pool.size(); ++j) {
        differ = a.pool[j].code != b.pool[j].code ||
                 a.pool.indexOf(*a.pool[j].left) != b.pool.indexOf(*b.pool[j].left);
    }
    EXPECT_TRUE(differ);
}

}  // namespace
}  // namespace ttt
