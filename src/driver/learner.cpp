#include "driver/learner.h"

#include "subjects/generation.h"

namespace ttt {

Learner::Learner(Clock wallClock, RunObserver* watcher, const TrainingSettings& trainingSettings)
    : settings(trainingSettings),
      pool(poolCapacity(trainingSettings.attempts)),
      cellTables(makeCellTables(poolCapacity(trainingSettings.attempts))),
      observer(watcher),
      clock(std::move(wallClock)) {
    generateSubjects(*this);
}

void settleLearning(Learner& learner) {
    learner.batch.learnAll(learner.pool, learner.cellTables);
}

void generateSubjects(Learner& learner) {
    appendBaseSubjects(learner.pool);
    notify(learner, &RunObserver::generationBegun);
    learner.random.seed(static_cast<std::uint32_t>(learner.clock()));
    appendRandomComposites(
        learner.pool, learner.random, [&] { notify(learner, &RunObserver::generationProgressed); },
        learner.settings.attempts);
    // Records are known by their slot, so each table gets its records once the pool is
    // complete and arranged; nothing reads the tables before.
    learner.pool.arrange();
    for (std::size_t j = 0; j < learner.pool.size(); ++j) {
        registerSubject(learner.cellTables);
    }
    notify(learner, &RunObserver::poolGenerated, learner.pool.size());
}

}  // namespace ttt
