#include "subjects/subject_pool.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace ttt {
namespace {

using support::smallPool;

TEST(SubjectPool, BaseSubjectsStartFalseAndCompositesTakeTheirOperandsValues) {
    SubjectPool pool = smallPool();
    for (std::size_t index = 0; index < pool.size(); ++index) {
        EXPECT_FALSE(pool.value(index));
    }
    // Built while every base subject is false, as during generation.
    const struct {
        SubjectOp op;
        bool value;
    } fresh[] = {{OpNot, true},  {OpAnd, false},    {OpOr, false},
                 {OpXor, false}, {OpImplies, true}, {OpEquiv, true}};
    for (const auto& c : fresh) {
        const PoolIndex index = pool.append(makeCompositeSubject(c.op, 3, 4));
        EXPECT_EQ(pool.value(index), c.value) << "op " << c.op;
    }
    // Values are read as they stand now, operands' new values included.
    pool.values()[7] = 1;
    const PoolIndex both = pool.append(makeCompositeSubject(OpAnd, 7, 27));
    EXPECT_TRUE(pool.value(both));
    EXPECT_EQ(pool[both], makeCompositeSubject(OpAnd, 7, 27));
}

TEST(SubjectIsNew, RefusesOnlyTheSameOperatorOnTheSameOperands) {
    const SubjectPool pool = smallPool({
        makeCompositeSubject(OpNot, 0, 1),  // 27
        makeCompositeSubject(OpXor, 2, 3),  // 28
        makeCompositeSubject(OpAnd, 4, 4),  // 29
    });
    struct Case {
        const char* what;
        SubjectOp op;
        PoolIndex left, right;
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
        EXPECT_EQ(subjectIsNew(pool, c.op, c.left, c.right), c.isNew) << c.what;
    }
}

TEST(SubjectIsNew, BaseSubjectsNeverMakeADuplicate) {
    const SubjectPool pool = smallPool();
    for (int op = 0; op < SubjectOpCount; ++op) {
        for (PoolIndex left = 0; left < BaseSubjectCount; ++left) {
            for (PoolIndex right = 0; right < BaseSubjectCount; ++right) {
                ASSERT_TRUE(subjectIsNew(pool, static_cast<SubjectOp>(op), left, right));
            }
        }
    }
}

// The keys are scanned many at a time, in steps and then one by one: a duplicate is found
// wherever it stands among them, first, last or between, and in pools of every length
// around a step.
TEST(SubjectIsNew, FindsADuplicateWhereverItStandsAmongTheKeys) {
    support::onBothPaths([](const char* path) {
        for (PoolIndex composites = 1; composites <= 70; ++composites) {
            SubjectPool pool = smallPool();
            for (PoolIndex k = 0; k < composites; ++k) {
                pool.append(makeCompositeSubject(OpOr, k % BaseSubjectCount, k / BaseSubjectCount));
            }
            for (PoolIndex k = 0; k < composites; ++k) {
                ASSERT_FALSE(subjectIsNew(pool, OpOr, k / BaseSubjectCount, k % BaseSubjectCount))
                    << path << ", key " << k << " of " << composites;
            }
            ASSERT_TRUE(subjectIsNew(pool, OpOr, 5, 5)) << path << ", " << composites << " keys";
        }
    });
}

// A pool past 65,536 subjects, as --attempts allows: operands that agree in their low 16
// bits are still told apart, and true duplicates are still refused. Among 65,600 keys, most
// new ones share their 16-bit tag with some key: a shared tag is not a duplicate.
TEST(SubjectIsNew, TellsApartOperandsBeyondSixteenBits) {
    constexpr std::size_t Nots = 65'600;
    SubjectPool pool(poolCapacity(static_cast<int>(Nots) + 1));
    for (int key = 1; key <= BaseSubjectCount; ++key) {
        pool.append(makeBaseSubject(-key));
    }
    pool.append(makeCompositeSubject(OpAnd, 0, 1));
    for (PoolIndex left = 0; left < Nots; ++left) {
        pool.append(makeCompositeSubject(OpNot, left, 0));
    }
    ASSERT_GT(pool.size(), std::size_t{1} << 16);
    const PoolIndex wide = 1 << 16;
    EXPECT_FALSE(subjectIsNew(pool, OpAnd, 1, 0));
    EXPECT_TRUE(subjectIsNew(pool, OpAnd, 0, wide + 1));
    EXPECT_TRUE(subjectIsNew(pool, OpAnd, wide, 1));
    EXPECT_FALSE(subjectIsNew(pool, OpNot, 64, 9));
    EXPECT_FALSE(subjectIsNew(pool, OpNot, wide + 63, 0));
    EXPECT_TRUE(subjectIsNew(pool, OpNot, static_cast<PoolIndex>(Nots), 0));
    EXPECT_TRUE(subjectIsNew(pool, OpXor, 0, 1));
    support::onBothPaths([&](const char* path) {
        for (PoolIndex left = Nots; left < Nots + 2000; ++left) {
            ASSERT_TRUE(subjectIsNew(pool, OpNot, left, 0)) << path << ", " << left;
        }
        for (PoolIndex left = 0; left < Nots; left += 997) {
            ASSERT_FALSE(subjectIsNew(pool, OpNot, left, 0)) << path << ", " << left;
        }
    });
}

}  // namespace
}  // namespace ttt
