#pragma once

#include <array>
#include <cstdint>

namespace ttt {

// The operator of a composite subject. All six evaluate; generation draws only the
// first four (see generateSubjects).
enum SubjectOp : std::int32_t {
    OpNot = 0,      // not left; right takes no part
    OpAnd = 1,      // left and right
    OpOr = 2,       // left or right
    OpXor = 3,      // left differs from right
    OpImplies = 4,  // (not left) or right
    OpEquiv = 5,    // left equals right
};
inline constexpr int SubjectOpCount = 6;

// One Boolean feature of a position: a base subject (one cell predicate, written by the
// board encoding) or a composite of one operator over two earlier subjects.
struct Subject {
    bool isBase = false;
    bool value = false;
    // A base subject's key, -1 to -27, or a composite's SubjectOp, 0 to 5. The two ranges
    // never overlap, so no base subject ever matches an operator code.
    std::int32_t code = 0;
    // The operands of a composite, not owned; null for a base subject. Both stand earlier
    // in the pool than the composite. An OpNot keeps the right operand it was built with.
    const Subject* left = nullptr;
    const Subject* right = nullptr;
};

// Truth tables of the operators, indexed by code; bit 2 * left + right holds the result.
inline constexpr std::array<std::uint8_t, SubjectOpCount> OpTruthTables = {
    0b0011,  // OpNot
    0b1000,  // OpAnd
    0b1110,  // OpOr
    0b0110,  // OpXor
    0b1011,  // OpImplies
    0b1001,  // OpEquiv
};

// The value of the operator `code` on two operand values; code must be 0 to 5.
inline bool applyOp(std::int32_t code, bool left, bool right) {
    return (OpTruthTables[code] >> (2 * left + right)) & 1;
}

// A base subject with the given key, false until the first encoding.
Subject makeBaseSubject(std::int32_t key);

// A composite whose value is computed at once from its operands' current values.
Subject makeCompositeSubject(SubjectOp op, const Subject& left, const Subject& right);

// Recomputes a composite's value from its operands' stored values, without evaluating the
// operands first. Does nothing on a base subject or on a code outside 0 to 5.
inline void evaluate(Subject& subject) {
    if (subject.code >= 0 && subject.code < SubjectOpCount) {
        subject.value = applyOp(subject.code, subject.left->value, subject.right->value);
    }
}

}  // namespace ttt
