#include "driver/learner.h"

#include <utility>

#include "subjects/generation.h"

namespace ttt {

Learner::Learner(std::ostream& out, Clock wallClock)
    : cellTables(makeCellTables()), console(out), clock(std::move(wallClock)) {
    generateSubjects(*this);
}

void generateSubjects(Learner& learner) {
    appendBaseSubjects(learner.pool);
    learner.console.write("Generating new subjects");
    learner.random.seed(static_cast<std::uint32_t>(learner.clock()));
    appendRandomComposites(learner.pool, learner.random, [&] { learner.console.write("."); });
    // Records are known by their index, so each table gets its records once the pool is
    // complete; nothing reads the tables before.
    for (std::size_t j = 0; j < learner.pool.size(); ++j) {
        registerSubject(learner.cellTables);
    }
    learner.console.write("Done!");
    learner.console.lineEnd();
    learner.console.write("Number of subjects ");
    learner.console.write(static_cast<std::int64_t>(learner.pool.size()));
    learner.console.lineEnd();
}

}  // namespace ttt
