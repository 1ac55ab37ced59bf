#pragma once

#include <istream>
#include <ostream>

#include "driver/learner.h"
#include "driver/training.h"

namespace ttt {

// The test blocks of a whole run.
inline constexpr std::int32_t RunTestBlocks = 10;

// A whole run as the program makes it, on `out`: builds the learner, trains until the run
// is finished, destroys the learner, writes the closing prompt at column 1, row 12 and
// waits for one character (or the end of `in`). `afterCycle`, if given, sees the learner
// after every cycle. Returns whether all of the output could be written.
bool playRun(std::istream& in, std::ostream& out, Clock wallClock,
             const CycleObserver& afterCycle = {});

// The whole program: the run, then the exit status: success, or failure with a message
// on `errors` when the output could not be written.
int runProgram(std::istream& in, std::ostream& out, std::ostream& errors, Clock wallClock);

}  // namespace ttt
