#pragma once

#include <ctime>
#include <istream>
#include <ostream>

#include "lab/options.h"

namespace ttt::lab {

// Exit statuses of the lab, besides success: output that cannot be written, a command
// line or a file that cannot be used, and a study ended by Ctrl-C.
inline constexpr int ExitCannotWrite = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 130;

// Makes the study's runs and prints its summary on `out`, with the progress line on
// standard error while that is a terminal, and writes the files asked for. `now` is the
// current second, the default first start second. Faults go to `errors` with a hint to the
// help. Returns the exit status.
int study(const StudyOptions& options, std::time_t now, std::ostream& out, std::ostream& errors);

// Writes the run of the start second on `out` as the program does, pausing after every
// cycle that draws the board when a pace is given, and waits for a character from `in`.
// Returns the exit status.
int replay(const ReplayOptions& options, std::istream& in, std::ostream& out, std::ostream& errors);

}  // namespace ttt::lab
