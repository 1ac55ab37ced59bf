#include "subjects/encoding.h"

#include <array>

#include "game/processor.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ttt {

namespace {

// Every composite in pool order. evaluate looks its operator's result up in a table:
// generated operators are random, so a switch on them would mispredict at almost every
// composite. Each composite may read the one before it, so the loop runs one composite
// after the other; unrolled, it spends its instructions on the composites rather than on
// counting them.
void evaluateInPoolOrder(std::span<const Subject> subjects, std::uint8_t* const value) {
#pragma GCC unroll 4
    for (std::size_t index = BaseSubjectCount; index < subjects.size(); ++index) {
        value[index] = evaluate(subjects[index], value);
    }
}

#if defined(__x86_64__)

// The operator `Op` on eight operand pairs at once, each lane 0 or 1.
template <std::int32_t Op>
__attribute__((target("avx2"))) inline __m256i applyToLanes(__m256i left, __m256i right) {
    const __m256i one = _mm256_set1_epi32(1);
    if constexpr (Op == OpNot) {
        return _mm256_xor_si256(left, one);
    } else if constexpr (Op == OpAnd) {
        return _mm256_and_si256(left, right);
    } else if constexpr (Op == OpOr) {
        return _mm256_or_si256(left, right);
    } else if constexpr (Op == OpXor) {
        return _mm256_xor_si256(left, right);
    } else if constexpr (Op == OpImplies) {
        return _mm256_or_si256(_mm256_xor_si256(left, one), right);
    } else {
        return _mm256_xor_si256(_mm256_xor_si256(left, right), one);
    }
}

// The values of eight composites with operator `Op` whose operands stand at `lefts` and
// `rights` on: each gather reads four bytes from an operand's value on, of which the low one
// is the value (the pool's padding keeps the others within its array).
template <std::int32_t Op>
__attribute__((target("avx2"))) inline __m256i laneResults(const PoolIndex* lefts,
                                                           const PoolIndex* rights,
                                                           const std::uint8_t* value) {
    const __m256i one = _mm256_set1_epi32(1);
    const auto* const base = reinterpret_cast<const int*>(value);
    const __m256i left =
        _mm256_and_si256(_mm256_i32gather_epi32(
                             base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lefts)), 1),
                         one);
    const __m256i right =
        _mm256_and_si256(_mm256_i32gather_epi32(
                             base, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rights)), 1),
                         one);
    return applyToLanes<Op>(left, right);
}

// The composites of one run with operator `Op`, eight at a time: within a run no
// composite reads another, so eight operand pairs are gathered at once, combined, and the
// results written to their composites' places; the last few take one more step, of which
// only their lanes are written. The arrays are held in locals, which the byte stores
// cannot change.
template <std::int32_t Op>
__attribute__((target("avx2"))) void evaluateRunAvx2(const PoolIndex* lefts,
                                                     const PoolIndex* rights,
                                                     const PoolIndex* targets, std::size_t count,
                                                     std::uint8_t* const value) {
    constexpr std::size_t Lanes = EvaluationOrder::Lanes;
    std::size_t i = 0;
    for (; i + Lanes <= count; i += Lanes) {
        const __m256i results = laneResults<Op>(lefts + i, rights + i, value);
        const __m128i low = _mm256_castsi256_si128(results);
        const __m128i high = _mm256_extracti128_si256(results, 1);
        value[targets[i]] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(low));
        value[targets[i + 1]] = static_cast<std::uint8_t>(_mm_extract_epi32(low, 1));
        value[targets[i + 2]] = static_cast<std::uint8_t>(_mm_extract_epi32(low, 2));
        value[targets[i + 3]] = static_cast<std::uint8_t>(_mm_extract_epi32(low, 3));
        value[targets[i + 4]] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(high));
        value[targets[i + 5]] = static_cast<std::uint8_t>(_mm_extract_epi32(high, 1));
        value[targets[i + 6]] = static_cast<std::uint8_t>(_mm_extract_epi32(high, 2));
        value[targets[i + 7]] = static_cast<std::uint8_t>(_mm_extract_epi32(high, 3));
    }
    if (i < count) {
        // The last few with one more step: the lanes beyond the run read the operands of
        // the next run's composites (or the arrays' padding), and are not written.
        alignas(32) std::array<std::uint32_t, Lanes> results;
        _mm256_store_si256(reinterpret_cast<__m256i*>(results.data()),
                           laneResults<Op>(lefts + i, rights + i, value));
        for (std::size_t lane = 0; i + lane < count; ++lane) {
            value[targets[i + lane]] = static_cast<std::uint8_t>(results[lane]);
        }
    }
}

// The composites run by run in the encoding's order, each run by its operator's form.
__attribute__((target("avx2"))) void evaluateInRunsAvx2(const EvaluationOrder& order,
                                                        std::uint8_t* const value) {
    using RunForm =
        void (*)(const PoolIndex*, const PoolIndex*, const PoolIndex*, std::size_t, std::uint8_t*);
    constexpr std::array<RunForm, SubjectOpCount> Forms = {
        evaluateRunAvx2<OpNot>, evaluateRunAvx2<OpAnd>,     evaluateRunAvx2<OpOr>,
        evaluateRunAvx2<OpXor>, evaluateRunAvx2<OpImplies>, evaluateRunAvx2<OpEquiv>};
    for (const EvaluationOrder::Run& run : order.runs) {
        Forms[static_cast<std::size_t>(run.op)](
            order.lefts.data() + run.begin, order.rights.data() + run.begin,
            order.targets.data() + run.begin, run.end - run.begin, value);
    }
}

#endif

}  // namespace

void encodeBoard(const Board& board, SubjectPool& pool) {
    const std::span<std::uint8_t> values = pool.values();
    for (int k = 0; k < CellCount; ++k) {
        const BoardCell cell(k);
        for (const Mark mark : {MarkEmpty, MarkTeacher, MarkLearner}) {
            values[baseSubjectIndex(mark, toTable(cell))] = markAt(board, cell) == mark;
        }
    }
#if defined(__x86_64__)
    if (processorHasAvx2()) {
        evaluateInRunsAvx2(pool.evaluationOrder(), values.data());
        return;
    }
#endif
    evaluateInPoolOrder(pool.subjects(), values.data());
}

}  // namespace ttt
