#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <utility>

#include "driver/random.h"
#include "driver/run_observer.h"
#include "driver/settings.h"
#include "game/board.h"
#include "learning/cell_table.h"
#include "learning/training_batch.h"
#include "subjects/subject_pool.h"

namespace ttt {

// The wall clock in whole seconds; it seeds the run's generator once.
using Clock = std::function<std::time_t()>;

// A clock that stands still at `second`: the run of the program started in that second.
inline Clock frozenClock(std::uint32_t second) {
    return [second] { return static_cast<std::time_t>(second); };
}

// The one state object of a run: the subject pool and the cell tables, the schedule's
// counters and flags and the live board. Building it
// generates the subject pool. The run reports what happens to `observer`, which may be
// null: a run that nobody watches. It trains as `settings` say, by default as the program
// does.
//
// The counters and flags change only in the training cycle and the game start, which state
// the rules that hold between them (see training.cpp).
struct Learner {
    explicit Learner(Clock wallClock, RunObserver* watcher = nullptr,
                     const TrainingSettings& trainingSettings = ProgramSettings);
    Learner(const Learner&) = delete;
    Learner& operator=(const Learner&) = delete;

    TrainingSettings settings;
    SubjectPool pool;
    CellTables cellTables;
    // The training games that wait to be learned, encoded together (see TrainingBatch),
    // unless batchTraining is off: then every training move is encoded as it is made, as
    // the test games' moves are. Both give the same statistics.
    TrainingBatch batch;
    bool batchTraining = true;

    std::int32_t cycle = 0;           // training cycles begun
    std::int32_t testGameNo = 0;      // game of the running test block, 1 to 10; 11 closes it
    std::int32_t testBlocksDone = 0;  // closed test blocks
    std::int32_t testBlockLimit = 0;  // the run ends when this many blocks are closed
    std::int32_t blockLosses = 0;     // teacher wins in the greedy games of the running block
    std::int32_t totalLosses = 0;     // teacher wins in the greedy games of all closed blocks
    std::int32_t totalTestGames = 0;  // games of all closed blocks

    Board board = EmptyBoard;  // the game in progress

    bool finished = false;    // the run is over
    bool gameOver = true;     // the last game has ended; the next cycle starts one
    bool testMode = false;    // a test block is running
    bool greedyMode = false;  // the learner moves greedily, as in every test game
    bool showMoves = false;   // show the board after every move outside test blocks too

    RunObserver* observer;  // not owned; null when nobody watches
    // Every draw of the run: generation, exploratory moves, training-game starts and the
    // training opponent's.
    Random random;
    Clock clock;
};

// Tells the learner's observer, if anyone watches the run, of an event:
// notify(learner, &RunObserver::boardDrawn, learner.board).
template <typename... Parameters, typename... Arguments>
void notify(const Learner& learner, void (RunObserver::*event)(Parameters...),
            Arguments&&... arguments) {
    if (learner.observer != nullptr) {
        (learner.observer->*event)(std::forward<Arguments>(arguments)...);
    }
}

// Whether the learner's moves in the game in progress wait in its batch: in a training
// game, while batching is on.
inline bool batchesGame(const Learner& learner) {
    return learner.batchTraining && !learner.greedyMode;
}

// Learns every training game that waits in the batch, and traces the moves of one in
// progress: the statistics, traces and pool values are then what one encoding per move
// gives. The training does it before every greedy move and when the run ends; whoever
// stops a run part way does it before reading the learner.
void settleLearning(Learner& learner);

// Fills the learner's empty pool and gives every subject its record in each cell table:
// the base subjects, then the report that generation has begun, the seeding of the
// generator from the clock, the settings' attempts at random composites with a progress
// report before every thousandth, and the report of the pool's size.
void generateSubjects(Learner& learner);

}  // namespace ttt
