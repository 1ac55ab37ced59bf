#include "learning/learn.h"

#include <bit>
#include <cstdint>
#include <cstdlib>


namespace ttt {

namespace {

// Most tables hold no trace at all: the learner did not take their cell. The test reads
// the whole table without an early exit, and ORs the bit patterns of the traces: a
// non-zero trace has a non-zero pattern once the sign bit is set aside. On integers and
// without an exit, the loop runs as vector instructions.
bool anyTraced(const CellTable& table) {
    std::uint32_t bits = 0;
    for (std::size_t j = 0; j < table.size; ++j) {
        bits |= std::bit_cast<std::uint32_t>(table.trace[j]);
    }
    constexpr std::uint32_t SignBit = std::uint32_t{1} << 31;
    return (bits & ~SignBit) != 0;
}

// Within a traced table the sign of each trace is as good as random. Rather than branch
// per record, every record computes the update of the triple that its trace selects and
// then writes all six fields: a field the trace does not select gets its old value back,
// or adds 0, which changes no bit (sums move in whole steps from +0 and never become -0,
// and counts are at least 1). The loop then runs as vector instructions.
void learnTable(CellTable& table, float gain, float weight) {
    for (std::size_t j = 0; j < table.size; ++j) {
        const bool wasTrue = table.trace[j] > 0.0f;
        const bool wasFalse = table.trace[j] < 0.0f;
        const float sumTrue = table.sumTrue[j];
        const float countTrue = table.countTrue[j];
        const float sumFalse = table.sumFalse[j];
        const float countFalse = table.countFalse[j];
        const float sum = (wasTrue ? sumTrue : sumFalse) + gain;
        const float count = (wasTrue ? countTrue : countFalse) + weight;
        const float mean = sum / count;
        table.sumTrue[j] = sumTrue + (wasTrue ? gain : 0.0f);
        table.countTrue[j] = countTrue + (wasTrue ? weight : 0.0f);
        table.meanTrue[j] = wasTrue ? mean : table.meanTrue[j];
        table.sumFalse[j] = sumFalse + (wasFalse ? gain : 0.0f);
        table.countFalse[j] = countFalse + (wasFalse ? weight : 0.0f);
        table.meanFalse[j] = wasFalse ? mean : table.meanFalse[j];
    }
}

}  // namespace

void learn(CellTables& tables, std::int32_t reward) {
    const float gain = static_cast<float>(reward);
    const float weight = static_cast<float>(std::abs(reward));
    for (auto& table : tables) {
        if (anyTraced(*table)) {
            learnTable(*table, gain, weight);
        }
    }
}

}  // namespace ttt
