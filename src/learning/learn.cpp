#include "learning/learn.h"

#include <cstdlib>

#include "driver/learner.h"
#include "learning/cell_table.h"

namespace ttt {

void learn(Learner& learner, std::int32_t reward) {
    const float gain = static_cast<float>(reward);
    const float weight = static_cast<float>(std::abs(reward));
    for (CellTable& table : learner.cellTables) {
        for (SubjectStat& record : table.records) {
            if (record.trace > 0.0f) {
                record.sumTrue += gain;
                record.countTrue += weight;
                record.meanTrue = record.sumTrue / record.countTrue;
            } else if (record.trace < 0.0f) {
                record.sumFalse += gain;
                record.countFalse += weight;
                record.meanFalse = record.sumFalse / record.countFalse;
            }
        }
    }
}

}  // namespace ttt
