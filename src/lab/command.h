#pragma once

#include <cstdint>
#include <ctime>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "lab/command_line.h"

namespace ttt::lab {

// A start second as the clock gives it: seconds since 1970-01-01 00:00:00 UTC, which the
// learner's generator takes in 32 bits.
inline constexpr std::uint64_t LastSecond = 4294967295;

// The most test blocks that a run of the lab may have.
inline constexpr std::uint32_t MostBlocks = 1'000;

// Exit statuses of the lab, besides success: output that cannot be written, a command
// line or a file that cannot be used, and a study ended by Ctrl-C.
inline constexpr int ExitCannotWrite = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 130;

// What the lab's commands work with: the standard streams, whether the input is a
// terminal, the file descriptor behind `out` (or -1), standard error again while it is a
// terminal (for a progress line) or null, the current second and the machine's hardware
// threads.
struct Environment {
    std::istream& in;
    std::ostream& out;
    std::ostream& errors;
    bool inputIsTerminal = false;
    int outDescriptor = -1;
    std::ostream* terminal = nullptr;
    std::time_t now = 0;
    unsigned hardwareThreads = 1;
};

// One command of the lab: its name, a line for the list of commands, and what runs it on
// the arguments that follow its name, returning the exit status.
struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(std::span<const std::string_view> args, const Environment& environment);
};

// The lab's commands, each in a file of its own.
extern const Command StudyCommand;
extern const Command ReplayCommand;
extern const Command ExplainCommand;
extern const Command PlayCommand;
extern const Command SummarizeCommand;

// A usage error on `errors`: its message, and on the next line the hint to the help.
// Returns ExitUsage.
int reportUsageError(std::ostream& errors, const UsageError& error);

// "tictactoe-lab: cannot write to standard output" on `errors`. Returns ExitCannotWrite.
int reportCannotWrite(std::ostream& errors);

// Writes a help text on `out`. Returns the exit status.
int showHelp(const Environment& environment, const std::string& help);

// The arguments as a command line of Options, or the command's help shown: calls `run`
// with the options, or reports a usage error, of the command line or of the checks that
// `run` makes before its work. Returns the exit status.
template <typename Options, typename Run>
int parseAndRun(const CommandLine<Options>& line, const CommandHelp& help,
                std::span<const std::string_view> args, const Environment& environment, Run&& run) {
    try {
        const std::optional<Options> options = line.parse(args);
        if (!options) {
            return showHelp(environment, line.help(help));
        }
        return run(*options);
    } catch (const UsageError& error) {
        return reportUsageError(environment.errors, error);
    }
}

// The operand SECOND and the option --blocks B of a command about the learner of a run,
// for Options with the members `second` and `blocks`.
template <typename Options>
Option<Options> learnersSecond() {
    return {.name = "SECOND",
            .valueName = {},
            .field = fieldOf<&Options::second>(),
            .help = "the start second of the learner's run, {range}",
            .range = {0, LastSecond}};
}

template <typename Options>
Option<Options> learnersBlocks() {
    return {.name = "--blocks",
            .valueName = "B",
            .field = fieldOf<&Options::blocks>(),
            .help = "the test blocks it trains for, {range} (default {default}, the program's own)",
            .range = {1, MostBlocks}};
}

}  // namespace ttt::lab
