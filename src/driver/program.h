#pragma once

#include <istream>
#include <ostream>

#include "driver/learner.h"

namespace ttt {

// The test blocks of a whole run.
inline constexpr std::int32_t RunTestBlocks = 10;

// The whole program: builds the learner, trains until the run is finished, writes the
// closing prompt at column 1, row 12 and waits for one character (or the end of `in`).
// Returns the exit status: success, or failure with a message on `errors` when the
// output could not be written.
int runProgram(std::istream& in, std::ostream& out, std::ostream& errors, Clock wallClock);

}  // namespace ttt
