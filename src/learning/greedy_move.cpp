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

// A position's values as the scans read them: one byte each, as the learner keeps them, or
// one bit each, 64 to a word, low bit first, as the lab's encoded positions keep them.
struct ByteValues {
    const std::uint8_t* bytes;
    bool operator[](std::size_t j) const { return bytes[j] != 0; }
};
struct BitValues {
    const std::uint64_t* words;
    bool operator[](std::size_t j) const { return (words[j / 64] >> (j % 64) & 1u) != 0; }
    // The bits of records j to j + 7, for j a multiple of 8: the words' bytes in memory
    // order, low bit first, on this little-endian processor.
    std::uint8_t byteAt(std::size_t j) const {
        return reinterpret_cast<const std::uint8_t*>(words)[j / 8];
    }
};

// The plain scan, record after record: only a strictly higher or lower mean replaces the
// current extreme. Record j reads meanTrue where subject j is true, meanFalse where false.
template <typename Values>
Extremes scanPlain(const CellTable& table, const Values& values, std::size_t from,
                   Extremes extremes) {
    for (std::size_t j = from; j < table.size; ++j) {
        const float mean = values[j] ? table.meanTrue[j] : table.meanFalse[j];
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

// Which of sixteen records from j on have a true subject, as four lanes of all ones or all
// zeros for each four records. A subject's byte is 0 or 1, so 0 - value is a byte mask, and
// unpacking a mask with itself widens it to the float lanes.
inline void trueLanesSse2(const ByteValues& values, std::size_t j, __m128 (&lanes)[4]) {
    const __m128i bytes = _mm_sub_epi8(
        _mm_setzero_si128(), _mm_loadu_si128(reinterpret_cast<const __m128i*>(values.bytes + j)));
    const __m128i pairs[2] = {_mm_unpacklo_epi8(bytes, bytes), _mm_unpackhi_epi8(bytes, bytes)};
    for (int quarter = 0; quarter < 4; ++quarter) {
        const __m128i half = pairs[quarter / 2];
        lanes[quarter] = _mm_castsi128_ps(quarter % 2 == 0 ? _mm_unpacklo_epi16(half, half)
                                                           : _mm_unpackhi_epi16(half, half));
    }
}

// The same from bits: each lane tests its own bit of the records' byte.
inline void trueLanesSse2(const BitValues& values, std::size_t j, __m128 (&lanes)[4]) {
    for (int quarter = 0; quarter < 4; ++quarter) {
        const std::size_t at = j + 4 * static_cast<std::size_t>(quarter);
        const __m128i bit = _mm_setr_epi32(1, 2, 4, 8);
        const __m128i nibble = _mm_set1_epi32(values.byteAt(at & ~std::size_t{7}) >> (at % 8));
        lanes[quarter] = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(nibble, bit), bit));
    }
}

// The same scan, sixteen records at a time, for the records up to the last whole step;
// it returns where it stopped. What the fast form relies on: the values are as good as
// random, so the mean is chosen by a lane mask and not by a branch; and the processor's
// max(high, mean) is "high > mean ? high : mean", which differs from the plain test only
// where the two are equal, and no mean is -0 or NaN. So each lane keeps its own extremes
// exactly, and highest and lowest do not depend on the order in which the lanes are merged.
template <typename Values>
std::size_t scanSse2(const CellTable& table, const Values& values, Extremes& extremes) {
    constexpr std::size_t Step = 16;
    __m128 high = _mm_set1_ps(ScoreFloor);
    __m128 low = _mm_set1_ps(ScoreCeiling);
    std::size_t j = 0;
    for (; j + Step <= table.size; j += Step) {
        __m128 isTrue[4];
        trueLanesSse2(values, j, isTrue);
        for (int quarter = 0; quarter < 4; ++quarter) {
            const std::size_t at = j + 4 * static_cast<std::size_t>(quarter);
            const __m128 mean =
                _mm_or_ps(_mm_and_ps(isTrue[quarter], _mm_loadu_ps(&table.meanTrue[at])),
                          _mm_andnot_ps(isTrue[quarter], _mm_loadu_ps(&table.meanFalse[at])));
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

// Which of eight records from j on have a true subject, as lanes of 0 or -1, whose sign
// bits pick meanTrue or meanFalse: a byte's value widened, or the records' bits tested.
__attribute__((target("avx2"))) inline __m256 trueLanesAvx2(const ByteValues& values,
                                                            std::size_t j) {
    const __m256i widened =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values.bytes + j)));
    return _mm256_castsi256_ps(_mm256_sub_epi32(_mm256_setzero_si256(), widened));
}
__attribute__((target("avx2"))) inline __m256 trueLanesAvx2(const BitValues& values,
                                                            std::size_t j) {
    const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    const __m256i byte = _mm256_set1_epi8(static_cast<char>(values.byteAt(j)));
    return _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(byte, bit), bit));
}

// The same scan with the wider registers of AVX2, sixteen records a step in two halves of
// eight, each half with extremes of its own. As above, every lane keeps its extremes
// exactly, so the result does not depend on the lanes' order. Only a processor with AVX2
// runs it; the build's baseline runs the scan above.
template <typename Values>
__attribute__((target("avx2"))) std::size_t scanAvx2(const CellTable& table, const Values& values,
                                                     Extremes& extremes) {
    constexpr std::size_t Half = 8;
    __m256 high[2] = {_mm256_set1_ps(ScoreFloor), _mm256_set1_ps(ScoreFloor)};
    __m256 low[2] = {_mm256_set1_ps(ScoreCeiling), _mm256_set1_ps(ScoreCeiling)};
    std::size_t j = 0;
    for (; j + 2 * Half <= table.size; j += 2 * Half) {
        for (int half = 0; half < 2; ++half) {
            const std::size_t at = j + Half * static_cast<std::size_t>(half);
            const __m256 isTrue = trueLanesAvx2(values, at);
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

// The score of a table on values of either kind, by the widest scan the processor has.
template <typename Values>
float scoreOf(const CellTable& table, const Values& values) {
    Extremes extremes;
    std::size_t scanned = 0;
#if defined(__x86_64__)
    scanned =
        processorHasAvx2() ? scanAvx2(table, values, extremes) : scanSse2(table, values, extremes);
#elif defined(__SSE2__)
    scanned = scanSse2(table, values, extremes);
#endif
    extremes = scanPlain(table, values, scanned, extremes);
    return extremes.high + extremes.low;
}

}  // namespace

float cellScore(const CellTable& table, std::span<const std::uint8_t> values) {
    assert(values.size() >= table.size);
    return scoreOf(table, ByteValues{values.data()});
}

float cellScore(const CellTable& table, std::span<const std::uint64_t> row) {
    assert(row.size() * 64 >= table.size);
    return scoreOf(table, BitValues{row.data()});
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
