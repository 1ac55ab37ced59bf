#include "learning/learn.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "game/processor.h"
#include "subjects/encoded_positions.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ttt {

namespace {

// One field of every record of a table, as the loop below takes it: restrict promises
// that no two fields overlap.
using Field = float* __restrict;

// Every record of a traced table learns, into the triple its trace selects. Rather than
// branch or select per record, the loop weighs the reward by the trace as a number, 1 for
// True and 0 for False, adds it to the True sum and count, and recomputes both means, the
// False sum and count following from the table's new totals. A True triple that the trace
// does not select adds a zero to its sum and its count, which changes no bit (sums move in
// whole steps from +0 and are never -0, counts are at least 1); and an unselected mean is
// rewritten as its sum over its count, which is the mean it holds already: every stored
// mean is its sum over its count, from the fresh 0 / 1 on. With no branch and no select,
// and the fields known not to overlap, both compilers turn the loop into plain vector
// arithmetic: in the build's baseline, and in AVX2's eight lanes where the processor has
// them; division and addition round alike in every width.
[[gnu::always_inline]] inline void learnRecords(std::size_t size,
                                                const std::uint8_t* __restrict traced,
                                                Field meanTrue, Field sumTrue, Field countTrue,
                                                Field meanFalse, float sumBoth, float countBoth,
                                                float gain, float weight) {
    for (std::size_t j = 0; j < size; ++j) {
        const float isTrue = traced[j];
        sumTrue[j] += isTrue * gain;
        countTrue[j] += isTrue * weight;
        meanTrue[j] = sumTrue[j] / countTrue[j];
        meanFalse[j] = (sumBoth - sumTrue[j]) / (countBoth - countTrue[j]);
    }
}

// The training's two rewards, +1 and -1, each have a loop of their own, in which the
// weighing by 1 or -1 is no multiplication: the same sums, one step less a record.
[[gnu::always_inline]] inline void learnTableRecordsWith(CellTable& table, float gain,
                                                         float weight) {
    learnRecords(table.size, table.tracedValue.get(), table.meanTrue.get(), table.sumTrue.get(),
                 table.countTrue.get(), table.meanFalse.get(), table.sumBoth, table.countBoth, gain,
                 weight);
}

[[gnu::always_inline]] inline void learnTableRecords(CellTable& table, float gain, float weight) {
    if (weight == 1.0f && gain == 1.0f) {
        learnTableRecordsWith(table, 1.0f, 1.0f);
    } else if (weight == 1.0f && gain == -1.0f) {
        learnTableRecordsWith(table, -1.0f, 1.0f);
    } else {
        learnTableRecordsWith(table, gain, weight);
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void learnTableRecordsAvx2(CellTable& table, float gain,
                                                           float weight) {
    learnTableRecords(table, gain, weight);
}
#endif

void learnTable(CellTable& table, float gain, float weight) {
    table.sumBoth += gain;
    table.countBoth += weight;
#if defined(__x86_64__)
    if (processorHasAvx2()) {
        learnTableRecordsAvx2(table, gain, weight);
        return;
    }
#endif
    learnTableRecords(table, gain, weight);
}

#if defined(__x86_64__)

// The games folded into every record at once, 64 records a step, the word of each game's
// values that holds them. The training's rewards are +1, a draw, and -1, a loss, each of
// weight 1, so a record's sum moves by the draws less the losses in which its subject
// held, and its count by both: each counted in 16-bit lanes, a lane of each game's word
// widened to all ones where its bit is set and subtracted. The sums and counts are whole
// numbers far below 2^24, so adding the counts at once gives the bits that adding the games
// one by one gives; and the means are formed from the last sums and counts with the table's
// last totals, as the last game's learning forms them. Records after the last whole step
// take the games one by one.
__attribute__((target("avx2"))) void learnGamesAvx2(CellTable& table,
                                                    std::span<const TableGame> games) {
    constexpr std::size_t Step = 64;
    constexpr std::size_t Quarter = 16;
    const __m256i laneBits = _mm256_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048,
                                               4096, 8192, 16384, -32768);
    const __m256 sumBoth = _mm256_set1_ps(table.sumBoth);
    const __m256 countBoth = _mm256_set1_ps(table.countBoth);
    float* const meanTrue = table.meanTrue.get();
    float* const sumTrue = table.sumTrue.get();
    float* const countTrue = table.countTrue.get();
    float* const meanFalse = table.meanFalse.get();
    std::size_t j = 0;
    for (; j + Step <= table.size; j += Step) {
        const std::size_t word = j / Step;
        __m256i draws[4] = {};
        __m256i losses[4] = {};
        for (const TableGame& game : games) {
            const std::uint64_t bits = game.values[word];
            __m256i* const counts = game.reward > 0 ? draws : losses;
            for (std::size_t q = 0; q < 4; ++q) {
                const __m256i lanes =
                    _mm256_set1_epi16(static_cast<std::int16_t>(bits >> (Quarter * q)));
                counts[q] = _mm256_sub_epi16(
                    counts[q], _mm256_cmpeq_epi16(_mm256_and_si256(lanes, laneBits), laneBits));
            }
        }
        for (std::size_t q = 0; q < 4; ++q) {
            const __m256i moved = _mm256_sub_epi16(draws[q], losses[q]);
            const __m256i games16 = _mm256_add_epi16(draws[q], losses[q]);
            for (std::size_t half = 0; half < 2; ++half) {
                const std::size_t at = j + Quarter * q + 8 * half;
                const __m128i movedHalf =
                    half == 0 ? _mm256_castsi256_si128(moved) : _mm256_extracti128_si256(moved, 1);
                const __m128i gamesHalf = half == 0 ? _mm256_castsi256_si128(games16)
                                                    : _mm256_extracti128_si256(games16, 1);
                const __m256 sum =
                    _mm256_add_ps(_mm256_loadu_ps(&sumTrue[at]),
                                  _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(movedHalf)));
                const __m256 count =
                    _mm256_add_ps(_mm256_loadu_ps(&countTrue[at]),
                                  _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(gamesHalf)));
                _mm256_storeu_ps(&sumTrue[at], sum);
                _mm256_storeu_ps(&countTrue[at], count);
                _mm256_storeu_ps(&meanTrue[at], _mm256_div_ps(sum, count));
                _mm256_storeu_ps(&meanFalse[at], _mm256_div_ps(_mm256_sub_ps(sumBoth, sum),
                                                               _mm256_sub_ps(countBoth, count)));
            }
        }
    }
    for (; j < table.size; ++j) {
        for (const TableGame& game : games) {
            const float isTrue = static_cast<float>(game.values[j / Step] >> (j % Step) & 1u);
            sumTrue[j] += isTrue * static_cast<float>(game.reward);
            countTrue[j] += isTrue * static_cast<float>(std::abs(game.reward));
        }
        meanTrue[j] = sumTrue[j] / countTrue[j];
        meanFalse[j] = (table.sumBoth - sumTrue[j]) / (table.countBoth - countTrue[j]);
    }
}

#endif

}  // namespace

void learnGames(CellTable& table, std::span<const TableGame> games) {
#if defined(__x86_64__)
    // The lanes count up to 32,767 games, of the training's rewards.
    const bool countable =
        games.size() <= INT16_MAX && std::ranges::all_of(games, [](const TableGame& game) {
            return game.reward == 1 || game.reward == -1;
        });
    if (processorHasAvx2() && countable) {
        for (const TableGame& game : games) {
            table.sumBoth += static_cast<float>(game.reward);
            table.countBoth += static_cast<float>(std::abs(game.reward));
        }
        learnGamesAvx2(table, games);
        return;
    }
#endif
    // Game after game, each traced into the table's bytes.
    for (const TableGame& game : games) {
        spreadRow(game.values, table.size, std::span(table.tracedValue.get(), table.size));
        table.traced = true;
        learnTable(table, static_cast<float>(game.reward),
                   static_cast<float>(std::abs(game.reward)));
    }
    table.traced = false;
}

void learn(CellTables& tables, std::int32_t reward) {
    const float gain = static_cast<float>(reward);
    const float weight = static_cast<float>(std::abs(reward));
    for (auto& table : tables) {
        // An untraced table's cell was not taken in this game: all its traces are 0, and
        // learning leaves every one of its records as it is.
        if (table->traced) {
            learnTable(*table, gain, weight);
        }
    }
}

}  // namespace ttt
