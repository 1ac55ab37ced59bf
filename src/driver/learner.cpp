#include "driver/learner.h"

#include <utility>

namespace ttt {

Learner::Learner(std::ostream& out, Clock wallClock) : console(out), clock(std::move(wallClock)) {
    for (CellTable& table : cellTables) {
        table.records.reserve(MaxSubjects);
    }
    generateSubjects(*this);
}

}  // namespace ttt
