/*
 * Checks a single subject without a pool: composites are evaluated against a small array of
 * values, and base subjects are checked for their key and empty operands. The operand numbers of a
 * composite are simply indices into that array.
 */
#include "subjects/subject.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ttt {
namespace {

TEST(Subject, EveryOperatorFollowsItsTruthTable) {
    struct Row {
        std::uint8_t left, right;
        bool expected[SubjectOpCount];  // Not, And, Or, Xor, Implies, Equiv
    };
    // Implies is the one operator besides Not whose middle rows differ, so these two rows would
    // reveal swapped operands.
    const Row rows[] = {
        {0, 0, {true, false, false, false, true, true}},
        {0, 1, {true, false, true, true, true, false}},
        {1, 0, {false, false, true, true, false, false}},
        {1, 1, {false, true, true, false, true, true}},
    };
    for (const Row& row : rows) {
        const std::uint8_t values[] = {row.left, row.right};
        for (int op = 0; op < SubjectOpCount; ++op) {
            const Subject composite = makeCompositeSubject(static_cast<SubjectOp>(op), 0, 1);
            EXPECT_FALSE(composite.isBase());
            EXPECT_EQ(evaluate(composite, values), row.expected[op])
                << "op " << op << " on " << int{row.left} << ", " << int{row.right};
        }
    }
}

TEST(Subject, SelfOperandsReduceAsLogicSays) {
    for (const std::uint8_t value : {0, 1}) {
        // One element is enough, because both operands are index 0.
        const std::uint8_t values[] = {value};
        EXPECT_EQ(evaluate(makeCompositeSubject(OpAnd, 0, 0), values), value);
        EXPECT_EQ(evaluate(makeCompositeSubject(OpOr, 0, 0), values), value);
        EXPECT_EQ(evaluate(makeCompositeSubject(OpXor, 0, 0), values), 0);
        EXPECT_EQ(evaluate(makeCompositeSubject(OpImplies, 0, 0), values), 1);
        EXPECT_EQ(evaluate(makeCompositeSubject(OpEquiv, 0, 0), values), 1);
    }
}

TEST(Subject, NegationReadsItsLeftOperandOnly) {
    const Subject negation = makeCompositeSubject(OpNot, 0, 1);
    // The right value varies while the left stays fixed, so a result that depended on it would
    // fail in one of the two rounds.
    for (const std::uint8_t right : {0, 1}) {
        const std::uint8_t leftFalse[] = {0, right};
        const std::uint8_t leftTrue[] = {1, right};
        EXPECT_EQ(evaluate(negation, leftFalse), 1);
        EXPECT_EQ(evaluate(negation, leftTrue), 0);
    }
}

TEST(Subject, BaseSubjectsHaveNegativeKeysAndNoOperands) {
    const Subject base = makeBaseSubject(-5);
    // The sign of code tells the kinds apart. The zero operands of a base subject are also valid
    // indices, so they mean something only when isBase() is false.
    EXPECT_TRUE(base.isBase());
    EXPECT_EQ(base.code, -5);
    EXPECT_EQ(base.left, 0);
    EXPECT_EQ(base.right, 0);
}

}  // namespace
}  // namespace ttt
