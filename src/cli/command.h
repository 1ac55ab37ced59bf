#pragma once

#include <new>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "cli/command_line.h"
#include "cli/environment.h"
#include "cli/outcome.h"
#include "cli/output_file.h"

namespace ttt::cli {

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

// Writes a help text on `out`. Returns the exit status.
int showHelp(const Environment& environment, const std::string& help);

// The arguments as a command line of Options, or the command's help shown: calls `run`
// with the options and returns its status. This is where a command's failures become exit
// statuses: a usage error, of the command line or of the checks that `run` makes before its
// work; a file that cannot be used; standard output that cannot be written; and memory or
// threads that run out, after the work has let go of what it held (a temporary file).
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
    } catch (const std::bad_alloc&) {
        return reportLackOf(environment.errors, line.command(), "memory");
    } catch (const std::system_error& error) {
        return reportLackOf(environment.errors, line.command(),
                            "threads: " + error.code().message());
    }
}

namespace detail {

// The command line of `Line`: the table itself, or the one that a function of the machine's
// hardware threads makes (0 for the manual, which speaks of no machine in particular).
template <const auto& Line>
decltype(auto) commandLineOf(unsigned hardwareThreads) {
    if constexpr (std::is_invocable_v<decltype(Line), unsigned>) {
        return Line(hardwareThreads);
    } else {
        return (Line);
    }
}

}  // namespace detail

// A command of its name, its summary, its command line `Line` (a CommandLine, or a
// function of the hardware threads that makes one), its help and its work on the options,
// int work(const Options&, const Environment&):
//   const Command EvaluateCommand = commandOf<Line, Help, evaluate>("evaluate", "...");
template <const auto& Line, const CommandHelp& Help, auto Work>
Command commandOf(std::string_view name, std::string_view summary) {
    return Command{
        .name = name,
        .summary = summary,
        .run =
            [](std::span<const std::string_view> args, const Environment& environment) {
                const auto& line = detail::commandLineOf<Line>(environment.hardwareThreads);
                return parseAndRun(line, Help, args, environment,
                                   [&](const auto& options) { return Work(options, environment); });
            },
        .document =
            [] {
                return CommandDoc{.table = detail::commandLineOf<Line>(0).table(), .help = Help};
            },
    };
}

}  // namespace ttt::cli
