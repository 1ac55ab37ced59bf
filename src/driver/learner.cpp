#include "driver/learner.h"

#include <utility>

namespace ttt {

Learner::Learner(std::ostream& out, Clock wallClock)
    : cellTables(makeCellTables()), console(out), clock(std::move(wallClock)) {
    generateSubjects(*this);
}

}  // namespace ttt
