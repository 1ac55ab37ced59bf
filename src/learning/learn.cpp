#include "learning/learn.h"

#include <cstdint>
#include <cstdlib>

#include "game/processor.h"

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

}  // namespace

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
