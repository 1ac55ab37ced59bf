#include "subjects/subject_pool.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "game/processor.h"

namespace ttt {

namespace {

// A key packs the low OperandBits bits of two operand indices; OpNot names its left
// operand only. While every index fits those bits, equal keys mean equal operands; in a
// larger pool they may not, and a match is checked against the subjects themselves.
constexpr int OperandBits = 16;
constexpr std::size_t ExactKeysUpTo = std::size_t{1} << OperandBits;
constexpr std::uint32_t OperandMask = (std::uint32_t{1} << OperandBits) - 1;

// The operands that decide whether a composite `op` on `left` and `right` is a duplicate:
// OpNot's left operand only, the other operators' both operands in either order, the
// lower first.
std::pair<PoolIndex, PoolIndex> duplicateOperands(std::int32_t op, PoolIndex left,
                                                  PoolIndex right) {
    if (op == OpNot) {
        return {left, 0};
    }
    return {std::min(left, right), std::max(left, right)};
}

std::uint32_t duplicateKey(std::int32_t op, PoolIndex left, PoolIndex right) {
    const auto [first, second] = duplicateOperands(op, left, right);
    if (op == OpNot) {
        return first & OperandMask;
    }
    return (first & OperandMask) << OperandBits | (second & OperandMask);
}

}  // namespace

SubjectPool::SubjectPool(std::size_t capacity) : capacity_(capacity) {
    assert(capacity <= MostSubjects);
    subjects_.reserve(capacity);
    values_.reserve(capacity);
}

PoolIndex SubjectPool::append(const Subject& subject) {
    assert(size() < capacity_);
    const auto index = static_cast<PoolIndex>(size());
    std::uint8_t value = 0;
    if (!subject.isBase()) {
        assert(subject.code < SubjectOpCount && subject.left < index && subject.right < index);
        value = evaluate(subject, values_.data());
        duplicateKeys_[subject.code].push_back(
            duplicateKey(subject.code, subject.left, subject.right));
    }
    subjects_.push_back(subject);
    values_.push_back(value);
    return index;
}

namespace {

// Whether any of the `count` keys is `candidate`. The scan has no early exit: a
// branch-free loop over packed keys runs as vector code, in the build's baseline, and in
// AVX2's eight lanes where the processor has them.
inline bool anyKeyIs(const std::uint32_t* keys, std::size_t count, std::uint32_t candidate) {
    std::uint32_t matches = 0;
    for (std::size_t i = 0; i < count; ++i) {
        matches |= static_cast<std::uint32_t>(keys[i] == candidate);
    }
    return matches != 0;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) bool anyKeyIsAvx2(const std::uint32_t* keys, std::size_t count,
                                                  std::uint32_t candidate) {
    return anyKeyIs(keys, count, candidate);
}
#endif

}  // namespace

bool subjectIsNew(const SubjectPool& pool, SubjectOp op, PoolIndex left, PoolIndex right) {
    // Only composites of the same operator can match, so only their keys are scanned.
    const std::span<const std::uint32_t> keys = pool.duplicateKeys(op);
    const std::uint32_t candidate = duplicateKey(op, left, right);
#if defined(__x86_64__)
    const bool keyFound = processorHasAvx2() ? anyKeyIsAvx2(keys.data(), keys.size(), candidate)
                                             : anyKeyIs(keys.data(), keys.size(), candidate);
#else
    const bool keyFound = anyKeyIs(keys.data(), keys.size(), candidate);
#endif
    if (!keyFound || pool.size() <= ExactKeysUpTo) {
        return !keyFound;
    }
    const std::pair<PoolIndex, PoolIndex> operands = duplicateOperands(op, left, right);
    for (const Subject& subject : pool.subjects().subspan(BaseSubjectCount)) {
        if (subject.code == op && duplicateOperands(op, subject.left, subject.right) == operands) {
            return false;
        }
    }
    return true;
}

}  // namespace ttt
