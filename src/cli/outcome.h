#pragma once

#include <csignal>
#include <ostream>
#include <string_view>

#include "cli/command_line.h"
#include "cli/output_file.h"

namespace ttt::cli {

// Exit statuses of a command, besides success: output that cannot be written, or a machine
// that ran out of what the work needs; a command line or a file that the command refuses
// (one it cannot read or write, or whose contents it cannot use); and work ended by Ctrl-C.
inline constexpr int ExitCannotWrite = 1;
inline constexpr int ExitFailed = 1;  // the machine ran out of memory or threads
inline constexpr int ExitRefused = 2;

// The status of work that a signal stopped, once it has reported what it did: 128 and the
// signal, as a shell shows it. The program then ends by that signal (see endBySignal).
constexpr int exitBySignal(int signal) {
    return 128 + signal;
}
constexpr bool endsBySignal(int status) {
    return status > 128 && status < 128 + 64;
}
inline constexpr int ExitInterrupted = exitBySignal(SIGINT);

// Standard output, which a command wrote to, could not be written.
struct StandardOutputFailed {};

// A usage error on `errors`: its message, and on the next line the hint to the help.
// Returns ExitRefused.
int reportUsageError(std::ostream& errors, const UsageError& error);

// A file that `command` could not use, on `errors`: "tictactoe-lab study: cannot ...",
// without a hint to the help, since the command line was sound. Returns ExitRefused.
int reportFileError(std::ostream& errors, std::string_view command, const FileError& error);

// "tictactoe-lab: cannot write to standard output" on `errors`. Returns ExitCannotWrite.
int reportCannotWrite(std::ostream& errors);

// What ran out, memory or threads, for `command`, on `errors`: "tictactoe-lab study: out of
// memory". Returns ExitFailed.
int reportLackOf(std::ostream& errors, std::string_view command, const std::string& what);

// Flushes `stream`: throws StandardOutputFailed when what was written to it could not be.
void finishOutput(std::ostream& stream);

}  // namespace ttt::cli
