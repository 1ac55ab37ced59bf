#pragma once

#include <cstdint>
#include <ctime>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_file.h"
#include "cli/command_line.h"
#include "cli/output_file.h"

namespace ttt::cli {

// Exit statuses of a command, besides success: output that cannot be written, a command
// line or a file that cannot be used, and work ended by Ctrl-C.
inline constexpr int ExitCannotWrite = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitInterrupted = 130;

// What a command works with: the standard streams, whether the input is a
// terminal, the file descriptors behind `in` and `out` (or -1), standard error again while it is a
// terminal (for a progress line) or null, the current second, the machine's hardware
// threads, whether standard output is a terminal, and the environment's variables.
struct Environment {
    std::istream& in;
    std::ostream& out;
    std::ostream& errors;
    bool inputIsTerminal = false;
    int inDescriptor = -1;
    int outDescriptor = -1;
    std::ostream* terminal = nullptr;
    std::time_t now = 0;
    unsigned hardwareThreads = 1;
    bool outputIsTerminal = false;
    // The size of the terminal that standard output is, in characters; 0 when it is none.
    int terminalColumns = 0;
    int terminalRows = 0;
    // The program's environment variables: the value of one, or null when it is not set.
    const char* (*variable)(const char* name) = [](const char*) -> const char* { return nullptr; };
};

// What a command's manual page and completion are made of: the table of its command line
// and its help, as the command itself parses and shows them.
struct CommandDoc {
    std::vector<OptionEntry> table;
    CommandHelp help;
};

// One command of a program: its name, a line for the list of commands, what runs it on
// the arguments that follow its name, returning the exit status, and its documentation.
struct Command {
    std::string_view name;
    std::string_view summary;
    int (*run)(std::span<const std::string_view> args, const Environment& environment);
    CommandDoc (*document)();
};

// A usage error on `errors`: its message, and on the next line the hint to the help.
// Returns ExitUsage.
int reportUsageError(std::ostream& errors, const UsageError& error);

// A file that `command` could not write, on `errors`: "tictactoe-lab study: cannot ...",
// without a hint to the help, since the command line was sound. Returns ExitUsage.
int reportFileError(std::ostream& errors, std::string_view command, const FileError& error);

// "tictactoe-lab: cannot write to standard output" on `errors`. Returns ExitCannotWrite.
int reportCannotWrite(std::ostream& errors);

// Flushes `stream`: throws StandardOutputFailed when what was written to it could not be.
void finishOutput(std::ostream& stream);

// Writes a help text on `out`. Returns the exit status.
int showHelp(const Environment& environment, const std::string& help);

// The arguments as a command line of Options, or the command's help shown: calls `run`
// with the options and returns its status. This is where a command's failures become exit
// statuses: a usage error, of the command line or of the checks that `run` makes before its
// work; a file that cannot be written; and standard output that cannot be written.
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
    } catch (const FileError& error) {
        return reportFileError(environment.errors, line.command(), error);
    } catch (const StandardOutputFailed&) {
        return reportCannotWrite(environment.errors);
    }
}

}  // namespace ttt::cli
