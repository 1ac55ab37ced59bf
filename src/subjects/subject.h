#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace ttt {

// The operator of a composite subject. All six evaluate; generation draws only the
// first four (see appendRandomComposites).
enum SubjectOp : std::int32_t {
    OpNot = 0,      // not left; right takes no part
    OpAnd = 1,      // left and right
    OpOr = 2,       // left or right
    OpXor = 3,      // left differs from right
    OpImplies = 4,  // (not left) or right
    OpEquiv = 5,    // left equals right
};
inline constexpr int SubjectOpCount = 6;

// A subject's place in its pool, which is its identity.
using PoolIndex = std::uint32_t;

// The place of a subject's value among its pool's values (see SubjectPool).
using Slot = std::uint32_t;

// One Boolean feature of a position: a base subject (one cell predicate, written by the
// board encoding) or a composite of one operator over two earlier subjects of its pool.
// Its truth value is kept by the pool, beside all the others.
struct Subject {
    // A base subject's key, -1 to -27, or a composite's SubjectOp, 0 to 5. The two ranges
    // never overlap, so no base subject ever matches an operator code.
    std::int32_t code = 0;
    // The operands of a composite, by pool index; both stand earlier in the pool than the
    // composite. An OpNot keeps the right operand it was built with. 0 for a base subject.
    PoolIndex left = 0;
    PoolIndex right = 0;

    constexpr bool isBase() const { return code < 0; }
    bool operator==(const Subject&) const = default;
};

constexpr Subject makeBaseSubject(std::int32_t key) {
    return Subject{.code = key, .left = 0, .right = 0};
}

constexpr Subject makeCompositeSubject(SubjectOp op, PoolIndex left, PoolIndex right) {
    return Subject{.code = op, .left = left, .right = right};
}

// Truth tables of the operators, indexed by code; bit 2 * left + right holds the result.
inline constexpr std::array<std::uint8_t, SubjectOpCount> OpTruthTables = {
    0b0011,  // OpNot
    0b1000,  // OpAnd
    0b1110,  // OpOr
    0b0110,  // OpXor
    0b1011,  // OpImplies
    0b1001,  // OpEquiv
};

// The same tables one result per byte: entry 4 * op + 2 * left + right.
inline constexpr std::array<std::uint8_t, 4 * SubjectOpCount> OpResults = [] {
    std::array<std::uint8_t, 4 * SubjectOpCount> results{};
    for (std::size_t entry = 0; entry < results.size(); ++entry) {
        results[entry] = (OpTruthTables[entry / 4] >> (entry % 4)) & 1;
    }
    return results;
}();

// The value of the operator `op` on two operand values, 0 or 1 each; the result is 0 or 1.
// The index, 4 op + 2 left + right, is formed unsigned, which spares a sign extension in
// the encoding's loop, and as 2 (2 op + left) + right, two address computations that
// every compiler finds.
constexpr std::uint8_t applyOp(std::int32_t op, std::uint8_t left, std::uint8_t right) {
    const std::uint32_t pair = 2u * static_cast<std::uint32_t>(op) + left;
    return OpResults[2u * pair + right];
}

// The same for an operator known when compiling, on many values at once: each bit of
// `ones` stands for one value, and only those bits of the result mean anything. It is one
// logic operation, with no look-up.
template <std::int32_t Op, typename Bits>
constexpr Bits applyFixedOpToBits(Bits left, Bits right, Bits ones) {
    if constexpr (Op == OpNot) {
        return left ^ ones;
    } else if constexpr (Op == OpAnd) {
        return left & right;
    } else if constexpr (Op == OpOr) {
        return left | right;
    } else if constexpr (Op == OpXor) {
        return left ^ right;
    } else if constexpr (Op == OpImplies) {
        return (left ^ ones) | right;
    } else {
        static_assert(Op == OpEquiv);
        return (left ^ right) ^ ones;
    }
}

// The operator on one value each, 0 or 1. It agrees with the tables, as the check below it
// makes sure.
template <std::int32_t Op>
constexpr std::uint8_t applyFixedOp(std::uint8_t left, std::uint8_t right) {
    return applyFixedOpToBits<Op, std::uint8_t>(left, right, 1);
}

template <std::int32_t... Ops>
constexpr bool fixedOpsAgree(std::integer_sequence<std::int32_t, Ops...> /*ops*/) {
    for (std::uint8_t left = 0; left < 2; ++left) {
        for (std::uint8_t right = 0; right < 2; ++right) {
            if (((applyFixedOp<Ops>(left, right) != applyOp(Ops, left, right)) || ...)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(fixedOpsAgree(std::make_integer_sequence<std::int32_t, SubjectOpCount>{}),
              "each operator's logic operation gives its truth table");

// The value of a composite from the stored values of its operands in `values`, indexed by
// pool index; the operands are not evaluated first.
constexpr std::uint8_t evaluate(const Subject& composite, const std::uint8_t* values) {
    return applyOp(composite.code, values[composite.left], values[composite.right]);
}

}  // namespace ttt
