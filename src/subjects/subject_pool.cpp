#include "subjects/subject_pool.h"

#include <cassert>
#include <utility>

#include "game/processor.h"

namespace ttt {

namespace {

// A key packs two operand indices of OperandBits each; OpNot names its left operand only.
constexpr int OperandBits = 16;
static_assert(MaxSubjects < (1 << OperandBits), "every pool index must fit in a key");

// The key under which a composite `op` on `left` and `right` counts as a duplicate: OpNot
// compares only its left operand, the other operators both operands in either order.
std::uint32_t duplicateKey(std::int32_t op, PoolIndex left, PoolIndex right) {
    if (op == OpNot) {
        return left;
    }
    std::uint32_t first = left;
    std::uint32_t second = right;
    if (first > second) {
        std::swap(first, second);
    }
    return first << OperandBits | second;
}

}  // namespace

SubjectPool::SubjectPool() {
    subjects_.reserve(MaxSubjects);
    values_.reserve(MaxSubjects);
}

PoolIndex SubjectPool::append(const Subject& subject) {
    assert(size() < MaxSubjects);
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
    if (processorHasAvx2()) {
        return !anyKeyIsAvx2(keys.data(), keys.size(), candidate);
    }
#endif
    return !anyKeyIs(keys.data(), keys.size(), candidate);
}

}  // namespace ttt
