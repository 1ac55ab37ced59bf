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

// Those operands packed in one word: equal keys, equal operands.
std::uint64_t duplicateKey(std::int32_t op, PoolIndex left, PoolIndex right) {
    const auto [first, second] = duplicateOperands(op, left, right);
    return std::uint64_t{first} << 32 | second;
}

// Sixteen bits of the key, well mixed, which the scan compares first: equal keys have equal
// tags, and two different keys share a tag about once in 65,536.
std::uint16_t duplicateTag(std::uint64_t key) {
    return static_cast<std::uint16_t>((key * 0x9E3779B97F4A7C15ull) >> 48);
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
        const std::uint64_t key = duplicateKey(subject.code, subject.left, subject.right);
        duplicateKeys_[subject.code].keys.push_back(key);
        duplicateKeys_[subject.code].tags.push_back(duplicateTag(key));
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

// The tags are compared a block at a time, branch-free over the block, so that the loop
// runs as vector code; only a block in which a tag matches has its keys compared.
constexpr std::size_t TagBlock = 64;

bool keyIn(const DuplicateKeys& keys, std::size_t begin, std::size_t end, std::uint16_t tag,
           std::uint64_t key) {
    for (std::size_t i = begin; i < end; ++i) {
        if (keys.tags[i] == tag && keys.keys[i] == key) {
            return true;
        }
    }
    return false;
}

// Whether any of the keys is `key`, whose tag is `tag`.
bool anyKeyIs(const DuplicateKeys& keys, std::uint16_t tag, std::uint64_t key) {
    const std::size_t count = keys.tags.size();
    std::size_t i = 0;
    for (; i + TagBlock <= count; i += TagBlock) {
        std::uint32_t matches = 0;
        for (std::size_t j = i; j < i + TagBlock; ++j) {
            matches |= static_cast<std::uint32_t>(keys.tags[j] == tag);
        }
        if (matches != 0 && keyIn(keys, i, i + TagBlock, tag, key)) {
            return true;
        }
    }
    return keyIn(keys, i, count, tag, key);
}

#if defined(__x86_64__)
// The same with the tags of a block in four AVX2 registers of sixteen: the four compares'
// masks are ored together and tested once a block.
__attribute__((target("avx2"))) bool anyKeyIsAvx2(const DuplicateKeys& keys, std::uint16_t tag,
                                                  std::uint64_t key) {
    static_assert(TagBlock == 4 * 16);
    const std::size_t count = keys.tags.size();
    const __m256i wanted = _mm256_set1_epi16(static_cast<short>(tag));
    const auto* words = reinterpret_cast<const __m256i*>(keys.tags.data());
    std::size_t i = 0;
    for (; i + TagBlock <= count; i += TagBlock, words += 4) {
        const __m256i first =
            _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_loadu_si256(words), wanted),
                            _mm256_cmpeq_epi16(_mm256_loadu_si256(words + 1), wanted));
        const __m256i second =
            _mm256_or_si256(_mm256_cmpeq_epi16(_mm256_loadu_si256(words + 2), wanted),
                            _mm256_cmpeq_epi16(_mm256_loadu_si256(words + 3), wanted));
        const __m256i matches = _mm256_or_si256(first, second);
        if (_mm256_testz_si256(matches, matches) == 0 && keyIn(keys, i, i + TagBlock, tag, key)) {
            return true;
        }
    }
    for (; i + 16 <= count; i += 16, ++words) {
        const __m256i matches = _mm256_cmpeq_epi16(_mm256_loadu_si256(words), wanted);
        if (_mm256_testz_si256(matches, matches) == 0 && keyIn(keys, i, i + 16, tag, key)) {
            return true;
        }
    }
    return keyIn(keys, i, count, tag, key);
}
#endif

}  // namespace

bool subjectIsNew(const SubjectPool& pool, SubjectOp op, PoolIndex left, PoolIndex right) {
    // Only composites of the same operator can match, so only their keys are scanned.
    const DuplicateKeys& keys = pool.duplicateKeys(op);
    const std::uint64_t key = duplicateKey(op, left, right);
    const std::uint16_t tag = duplicateTag(key);
#if defined(__x86_64__)
    if (processorHasAvx2()) {
        return !anyKeyIsAvx2(keys, tag, key);
    }
#endif
    return !anyKeyIs(keys, tag, key);
}

}  // namespace ttt
