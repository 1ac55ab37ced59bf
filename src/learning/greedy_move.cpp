#include "learning/greedy_move.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <span>

#include "game/processor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ttt {

namespace {

// Means stay strictly within (-1, +1), so these bounds are always beaten by a record.
constexpr float ScoreFloor = -2.0f;
constexpr float ScoreCeiling = 2.0f;

// The highest and the lowest mean of a table's records so far.
struct Extremes {
    float high = ScoreFloor;
    float low = ScoreCeiling;
};

// The plain scan, record after record: only a strictly higher or lower mean replaces the
// current extreme. Record j reads meanTrue where subject j is true, meanFalse where false.
Extremes scanPlain(const CellTable& table, const std::uint8_t* values, std::size_t from,
                   Extremes extremes) {
    for (std::size_t j = from; j < table.size; ++j) {
        const float mean = values[j] != 0 ? table.meanTrue[j] : table.meanFalse[j];
        if (mean > extremes.high) {
            extremes.high = mean;
        }
        if (mean < extremes.low) {
            extremes.low = mean;
        }
    }
    return extremes;
}

// The extremes that the lanes of a vector scan kept, merged into `extremes`; the lanes
// are each exact, so the order of merging changes nothing.
inline void mergeLanes(std::span<const float> highs, std::span<const float> lows,
                       Extremes& extremes) {
    for (std::size_t lane = 0; lane < highs.size(); ++lane) {
        extremes.high = highs[lane] > extremes.high ? highs[lane] : extremes.high;
        extremes.low = lows[lane] < extremes.low ? lows[lane] : extremes.low;
    }
}

#if defined(__SSE2__)

// The same scan, sixteen records at a time, for the records up to the last whole step;
// it returns where it stopped. What the fast form relies on: a subject's value is 0 or 1,
// so 0 - value is a byte mask of all ones or all zeros, and unpacking a mask with itself
// widens it to the float lanes; the values are as good as random, so the mean is chosen
// by that mask and not by a branch; and the processor's max(high, mean) is "high > mean ?
// high : mean", which differs from the plain test only where the two are equal, and no
// mean is -0 or NaN. So each lane keeps its own extremes exactly, and highest and lowest do
// not depend on the order in which the lanes are merged.
std::size_t scanSse2(const CellTable& table, const std::uint8_t* values, Extremes& extremes) {
    constexpr std::size_t Step = 16;
    __m128 high = _mm_set1_ps(ScoreFloor);
    __m128 low = _mm_set1_ps(ScoreCeiling);
    const __m128i zero = _mm_setzero_si128();
    std::size_t j = 0;
    for (; j + Step <= table.size; j += Step) {
        const __m128i bytes =
            _mm_sub_epi8(zero, _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + j)));
        const __m128i pairs[2] = {_mm_unpacklo_epi8(bytes, bytes), _mm_unpackhi_epi8(bytes, bytes)};
        for (int quarter = 0; quarter < 4; ++quarter) {
            const __m128i half = pairs[quarter / 2];
            const __m128 isTrue = _mm_castsi128_ps(
                quarter % 2 == 0 ? _mm_unpacklo_epi16(half, half) : _mm_unpackhi_epi16(half, half));
            const std::size_t at = j + 4 * static_cast<std::size_t>(quarter);
            const __m128 mean =
                _mm_or_ps(_mm_and_ps(isTrue, _mm_loadu_ps(&table.meanTrue[at])),
                          _mm_andnot_ps(isTrue, _mm_loadu_ps(&table.meanFalse[at])));
            high = _mm_max_ps(high, mean);
            low = _mm_min_ps(low, mean);
        }
    }
    alignas(16) std::array<float, 4> highs;
    alignas(16) std::array<float, 4> lows;
    _mm_store_ps(highs.data(), high);
    _mm_store_ps(lows.data(), low);
    mergeLanes(highs, lows, extremes);
    return j;
}

#endif

#if defined(__x86_64__)

// The same scan with the wider registers of AVX2, sixteen records a step in two halves of
// eight, each half with extremes of its own: a byte's value widens to a lane of 0 or -1,
// whose sign bit picks meanTrue or meanFalse. As above, every lane keeps its extremes
// exactly, so the result does not depend on the lanes' order. Only a processor with AVX2
// runs it; the build's baseline runs the scan above.
__attribute__((target("avx2"))) std::size_t scanAvx2(const CellTable& table,
                                                     const std::uint8_t* values,
                                                     Extremes& extremes) {
    constexpr std::size_t Half = 8;
    __m256 high[2] = {_mm256_set1_ps(ScoreFloor), _mm256_set1_ps(ScoreFloor)};
    __m256 low[2] = {_mm256_set1_ps(ScoreCeiling), _mm256_set1_ps(ScoreCeiling)};
    const __m256i zero = _mm256_setzero_si256();
    std::size_t j = 0;
    for (; j + 2 * Half <= table.size; j += 2 * Half) {
        for (int half = 0; half < 2; ++half) {
            const std::size_t at = j + Half * static_cast<std::size_t>(half);
            const __m256i widened = _mm256_cvtepu8_epi32(
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + at)));
            const __m256 isTrue = _mm256_castsi256_ps(_mm256_sub_epi32(zero, widened));
            const __m256 mean = _mm256_blendv_ps(_mm256_loadu_ps(&table.meanFalse[at]),
                                                 _mm256_loadu_ps(&table.meanTrue[at]), isTrue);
            high[half] = _mm256_max_ps(high[half], mean);
            low[half] = _mm256_min_ps(low[half], mean);
        }
    }
    alignas(32) std::array<float, 2 * Half> highs;
    alignas(32) std::array<float, 2 * Half> lows;
    for (int half = 0; half < 2; ++half) {
        _mm256_store_ps(highs.data() + Half * static_cast<std::size_t>(half), high[half]);
        _mm256_store_ps(lows.data() + Half * static_cast<std::size_t>(half), low[half]);
    }
    mergeLanes(highs, lows, extremes);
    return j;
}

#endif

}  // namespace

float cellScore(const CellTable& table, std::span<const std::uint8_t> values) {
    assert(values.size() >= table.size);
    Extremes extremes;
    std::size_t scanned = 0;
#if defined(__x86_64__)
    scanned = processorHasAvx2() ? scanAvx2(table, values.data(), extremes)
                                 : scanSse2(table, values.data(), extremes);
#elif defined(__SSE2__)
    scanned = scanSse2(table, values.data(), extremes);
#endif
    extremes = scanPlain(table, values.data(), scanned, extremes);
    return extremes.high + extremes.low;
}

GreedyChoice greedyChoice(const Board& board, const CellTables& tables,
                          std::span<const std::uint8_t> values) {
    GreedyChoice choice;
    float best = ScoreFloor;
    for (const TableCell cell : emptyCellsInTableOrder(board)) {
        // The sum is formed as a 32-bit float, so every platform makes the same choice;
        // only a strictly better score replaces the best, so ties keep the lower index.
        const float score = cellScore(*tables[static_cast<std::size_t>(cell.index)], values);
        if (choice.count == 0) {
            choice.chosen = cell;
        }
        if (score > best) {
            best = score;
            choice.chosen = cell;
        }
        choice.candidates[static_cast<std::size_t>(choice.count++)] = {cell, score};
    }
    assert(choice.count > 0 && "the greedy move needs an empty cell");
    return choice;
}

TableCell chooseGreedyCell(const Board& board, const CellTables& tables,
                           std::span<const std::uint8_t> values) {
    return greedyChoice(board, tables, values).chosen;
}

}  // namespace ttt
