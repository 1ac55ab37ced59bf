#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <ostream>

#include "driver/console.h"
#include "driver/random.h"
#include "game/board.h"
#include "learning/cell_table.h"
#include "subjects/subject_pool.h"

namespace ttt {

// The wall clock in whole seconds; it seeds the run's generator once.
using Clock = std::function<std::time_t()>;

// The one state object of a run: the subject pool and the cell tables, the schedule's
// counters and flags, the live board and the teacher's scratch boards. Building it
// generates the subject pool, which writes the start-up messages to `out`.
struct Learner {
    Learner(std::ostream& out, Clock wallClock);
    Learner(const Learner&) = delete;
    Learner& operator=(const Learner&) = delete;

    SubjectPool pool;
    CellTables cellTables;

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

    Board bestBoard = EmptyBoard;   // the teacher's best candidate so far
    Board trialBoard = EmptyBoard;  // the teacher's candidate under test

    Console console;
    // Every draw of the run: generation, exploratory moves and training-game starts.
    Random random;
    Clock clock;
};

// Fills the learner's empty pool and gives every subject its record in each cell table:
// the base subjects, then "Generating new subjects", the seeding of the generator from the
// clock, the random composites with a progress dot before every thousandth attempt, and
// "Done!" with the pool size on the next line.
void generateSubjects(Learner& learner);

}  // namespace ttt
