#include "subjects/subject_pool.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "game/processor.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
    slots_.reserve(capacity);
    subjectsBySlot_.reserve(capacity);
}

PoolIndex SubjectPool::append(const Subject& subject) {
    assert(!arranged_ && subjects_.size() < capacity_);
    const auto index = static_cast<PoolIndex>(subjects_.size());
    std::uint8_t value = 0;
    if (!subject.isBase()) {
        assert(subject.code < SubjectOpCount && subject.left < index && subject.right < index);
        value = evaluate(subject, values_.data());
        duplicateKeys_[subject.code].push_back(
            duplicateKey(subject.code, subject.left, subject.right));
    }
    subjects_.push_back(subject);
    values_.push_back(value);
    slots_.push_back(index);
    subjectsBySlot_.push_back(index);
    return index;
}

void SubjectPool::arrange() {
    if (arranged_) {
        return;
    }
    arranged_ = true;
    // Each composite's level, and then the composites sorted by level and operator by
    // counting, which keeps pool order within a run.
    std::vector<std::uint32_t> level(subjects_.size(), 0);
    std::uint32_t highest = 0;
    for (std::size_t j = 0; j < subjects_.size(); ++j) {
        const Subject& subject = subjects_[j];
        if (!subject.isBase()) {
            level[j] = 1 + std::max(level[subject.left], level[subject.right]);
            highest = std::max(highest, level[j]);
        }
    }
    const auto keyOf = [&](std::size_t j) {
        return (level[j] - 1) * SubjectOpCount + static_cast<std::uint32_t>(subjects_[j].code);
    };
    // starts[key] is the first slot of the run of that key.
    std::vector<std::size_t> starts(static_cast<std::size_t>(highest) * SubjectOpCount + 1, 0);
    starts[0] = BaseSubjectCount;
    for (std::size_t j = 0; j < subjects_.size(); ++j) {
        if (!subjects_[j].isBase()) {
            ++starts[keyOf(j) + 1];
        }
    }
    for (std::size_t key = 1; key < starts.size(); ++key) {
        starts[key] += starts[key - 1];
    }
    for (std::size_t key = 0; key + 1 < starts.size(); ++key) {
        if (starts[key + 1] > starts[key]) {
            order_.runs.push_back({.begin = starts[key],
                                   .end = starts[key + 1],
                                   .op = static_cast<std::int32_t>(key % SubjectOpCount)});
        }
    }
    // Pool order visits a composite's operands before it, so their slots are known.
    order_.lefts.assign(subjects_.size(), 0);
    order_.rights.assign(subjects_.size(), 0);
    std::vector<std::uint8_t> values(values_.size());
    std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
    for (std::size_t j = 0; j < subjects_.size(); ++j) {
        const Subject& subject = subjects_[j];
        if (!subject.isBase()) {
            const std::size_t slot = next[keyOf(j)]++;
            slots_[j] = static_cast<Slot>(slot);
            subjectsBySlot_[slot] = static_cast<PoolIndex>(j);
            order_.lefts[slot] = slots_[subject.left];
            order_.rights[slot] = slots_[subject.right];
        }
        values[slots_[j]] = values_[j];
    }
    values_ = std::move(values);
}

namespace {

// Whether any of the `count` keys is `candidate`. The scan has no early exit: a
// branch-free loop over packed keys runs as vector code in the build's baseline.
inline bool anyKeyIs(const std::uint32_t* keys, std::size_t count, std::uint32_t candidate) {
    std::uint32_t matches = 0;
    for (std::size_t i = 0; i < count; ++i) {
        matches |= static_cast<std::uint32_t>(keys[i] == candidate);
    }
    return matches != 0;
}

#if defined(__x86_64__)
// The same in AVX2's eight lanes, four registers of keys a step: the four compares' masks
// are ored together, so that each step adds one or to what the loop carries.
__attribute__((target("avx2"))) bool anyKeyIsAvx2(const std::uint32_t* keys, std::size_t count,
                                                  std::uint32_t candidate) {
    constexpr std::size_t Lanes = 8;
    constexpr std::size_t Step = 4 * Lanes;
    const __m256i wanted = _mm256_set1_epi32(static_cast<int>(candidate));
    const auto* words = reinterpret_cast<const __m256i*>(keys);
    __m256i matches = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + Step <= count; i += Step, words += 4) {
        const __m256i first =
            _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_loadu_si256(words), wanted),
                            _mm256_cmpeq_epi32(_mm256_loadu_si256(words + 1), wanted));
        const __m256i second =
            _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_loadu_si256(words + 2), wanted),
                            _mm256_cmpeq_epi32(_mm256_loadu_si256(words + 3), wanted));
        matches = _mm256_or_si256(matches, _mm256_or_si256(first, second));
    }
    for (; i + Lanes <= count; i += Lanes, ++words) {
        matches = _mm256_or_si256(matches, _mm256_cmpeq_epi32(_mm256_loadu_si256(words), wanted));
    }
    return _mm256_testz_si256(matches, matches) == 0 || anyKeyIs(keys + i, count - i, candidate);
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
