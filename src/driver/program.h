#pragma once

#include <cstdint>
#include <istream>
#include <ostream>

#include "driver/console_view.h"
#include "driver/learner.h"

namespace ttt {

// The test blocks of a whole run.
inline constexpr std::int32_t RunTestBlocks = 10;

// The last start second: seconds since 1970-01-01 00:00:00 UTC, which the run's generator
// takes in 32 bits.
inline constexpr std::uint64_t LastSecond = 4294967295;

// The most test blocks that the lab lets a run have.
inline constexpr std::uint32_t MostBlocks = 1'000;

// A whole run as the program makes it, watched by `view`: builds the learner, trains until
// the run is finished, destroys the learner, shows the closing prompt and waits for one
// character (or the end of `in`). Returns whether all of the output could be written. The
// lab may train under other `settings`.
bool playRun(std::istream& in, ConsoleView& view, Clock wallClock,
             const TrainingSettings& settings = ProgramSettings);

// The whole program: the run on the console of `out`, then the exit status: success, or
// failure with a message on `errors` when the output could not be written.
int runProgram(std::istream& in, std::ostream& out, std::ostream& errors, Clock wallClock);

}  // namespace ttt
