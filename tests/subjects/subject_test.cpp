#include "subjects/subject.h"

#include <gtest/gtest.h>

namespace ttt {
namespace {

Subject baseWithValue(bool value) {
    Subject subject = makeBaseSubject(-1);
    subject.value = value;
    return subject;
}

TEST(Subject, EveryOperatorFollowsItsTruthTable) {
    struct Row {
        bool left, right;
        bool expected[SubjectOpCount];  // Not, And, Or, Xor, Implies, Equiv
    };
    const Row rows[] = {
        {false, false, {true, false, false, false, true, true}},
        {false, true, {true, false, true, true, true, false}},
        {true, false, {false, false, true, true, false, false}},
        {true, true, {false, true, true, false, true, true}},
    };
    for (const Row& row : rows) {
        const Subject left = baseWithValue(row.left);
        const Subject right = baseWithValue(row.right);
        for (int op = 0; op < SubjectOpCount; ++op) {
            const Subject composite = makeCompositeSubject(static_cast<SubjectOp>(op), left, right);
            EXPECT_EQ(composite.value, row.expected[op])
                << "op " << op << " on " << row.left << ", " << row.right;
            EXPECT_FALSE(composite.isBase);
            EXPECT_EQ(composite.code, op);
            EXPECT_EQ(composite.left, &left);
            EXPECT_EQ(composite.right, &right);
        }
    }
}

TEST(Subject, SelfOperandsReduceAsLogicSays) {
    for (const bool value : {false, true}) {
        const Subject same = baseWithValue(value);
        EXPECT_EQ(makeCompositeSubject(OpAnd, same, same).value, value);
        EXPECT_EQ(makeCompositeSubject(OpOr, same, same).value, value);
        EXPECT_FALSE(makeCompositeSubject(OpXor, same, same).value);
        EXPECT_TRUE(makeCompositeSubject(OpImplies, same, same).value);
        EXPECT_TRUE(makeCompositeSubject(OpEquiv, same, same).value);
    }
}

TEST(Subject, EvaluateReadsStoredOperandValuesOnly) {
    Subject left = baseWithValue(false);
    Subject right = baseWithValue(false);
    Subject negation = makeCompositeSubject(OpNot, left, right);
    Subject both = makeCompositeSubject(OpAnd, negation, right);

    right.value = true;
    evaluate(negation);
    EXPECT_TRUE(negation.value) << "OpNot ignores its right operand";

    // `both` is evaluated before its operand `negation` changes: it keeps the old view.
    evaluate(both);
    EXPECT_TRUE(both.value);
    left.value = true;
    evaluate(both);
    EXPECT_TRUE(both.value) << "the operand was not re-evaluated first";
    evaluate(negation);
    evaluate(both);
    EXPECT_FALSE(both.value);
}

TEST(Subject, EvaluateLeavesBaseSubjectsAndUnknownCodesAlone) {
    Subject base = makeBaseSubject(-5);
    EXPECT_TRUE(base.isBase);
    EXPECT_EQ(base.code, -5);
    EXPECT_EQ(base.left, nullptr);
    EXPECT_EQ(base.right, nullptr);
    base.value = true;
    evaluate(base);
    EXPECT_TRUE(base.value);

    const Subject operand = baseWithValue(true);
    Subject unknown = makeCompositeSubject(OpAnd, operand, operand);
    unknown.code = SubjectOpCount;
    unknown.value = false;
    evaluate(unknown);
    EXPECT_FALSE(unknown.value);
}

}  // namespace
}  // namespace ttt
