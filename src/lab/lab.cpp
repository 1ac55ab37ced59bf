/*
 * Sends a command line of the lab to one of its commands and builds the general help. One table of
 * command pointers feeds the lookup by name, the help listing, the suggestions for a mistyped name
 * and the callers of labCommands. runLab tests for help first, then for the version, then for a
 * command, and treats what is left as an error. Mistakes travel as UsageError to the one handler
 * at its end, which turns them into the exit status.
 */
#include "lab/lab.h"

#include <algorithm>
#include <array>
#include <string>

#include "cli/format.h"

namespace ttt::lab {

using cli::asksForHelp;
using cli::Command;
using cli::Environment;
using cli::format;
using cli::quoted;
using cli::reportUsageError;
using cli::showHelp;
using cli::UsageError;
using cli::wrap;

namespace {

// The size must match the list: a ninth entry would not compile, but an entry removed with the
// size left at 8 would leave a null pointer that the loops below dereference.
constexpr std::array<const Command*, 8> Commands = {
    &StudyCommand,   &SummarizeCommand, &CompareCommand, &ReplayCommand,
    &ExplainCommand, &EvaluateCommand,  &PlayCommand,    &ServeCommand};

}  // namespace

std::span<const Command* const> labCommands() {
    return Commands;
}

const std::vector<std::string_view>& labExamples() {
    static const std::vector<std::string_view> examples = {
        "tictactoe-lab study --runs 1000 --first 1767225600 --svg curve.svg",
        "tictactoe-lab summarize part-*.csv --svg curve.svg",
        "tictactoe-lab compare perfect.csv random.csv --svg compared.svg",
        "tictactoe-lab replay 1767225600 --pace 150",
        "tictactoe-lab explain 1767225660",
        "tictactoe-lab evaluate 1767225619",
        "tictactoe-lab play 1767225619"};
    return examples;
}

namespace {

// Every command's name, and "help", for a mistyped one.
std::vector<std::string_view> commandNames() {
    std::vector<std::string_view> names;
    for (const Command* command : Commands) {
        // The views refer to text that the command objects hold, so building the list copies no
        // names.
        names.push_back(command->name);
    }
    names.emplace_back("help");
    return names;
}

// A command that is not the lab's, named with the nearest that is.
UsageError unknownCommand(std::string_view name) {
    return UsageError("",
                      cli::withNearest("unknown command " + quoted(name), name, commandNames()));
}

const Command* findCommand(std::string_view name) {
    const auto found = std::find_if(Commands.begin(), Commands.end(),
                                    [&](const Command* command) { return command->name == name; });
    // Null means that no command has exactly this name; callers must test for it before using the
    // result.
    return found == Commands.end() ? nullptr : *found;
}

std::string generalHelp() {
    std::string text =
        "Usage: tictactoe-lab COMMAND [OPTIONS]\n"
        "       tictactoe-lab help [COMMAND]\n"
        "       tictactoe-lab --version\n"
        "\n" +
        wrap(std::string(LabDescription)) + "\nCommands:\n";
    for (const Command* command : Commands) {
        // %s needs a terminated string, which a string_view does not promise, hence the copies;
        // they live until the end of the statement. Names are padded to 12 columns, so a longer
        // one would push its summary out of line.
        text += format("  %-12s %s\n", std::string(command->name).c_str(),
                       std::string(command->summary).c_str());
    }
    text +=
        "\n"
        "Options:\n"
        "  -h, --help     show this help, or with a command the help of that command, as\n"
        "                 help does\n"
        "  --version      show the name and the version of the project\n"
        "\n"
        "Run 'tictactoe-lab COMMAND --help' for the options of a command.\n"
        "Examples:\n";
    for (const std::string_view example : labExamples()) {
        text += "  " + std::string(example) + "\n";
    }
    return text;
}

}  // namespace

int runLab(std::span<const std::string_view> args, const Environment& environment) {
    try {
        if (args.empty()) {
            throw UsageError("", "no command given");
        }
        const std::string_view first = args.front();
        if (asksForHelp(first) || first == "help") {
            if (args.size() == 1) {
                return showHelp(environment, generalHelp());
            }
            // The name is looked up before surplus arguments are counted, so a line with both
            // mistakes is told of the unknown command first.
            const Command* command = findCommand(args[1]);
            if (command == nullptr) {
                throw unknownCommand(args[1]);
            }
            if (args.size() > 2) {
                throw UsageError("", "unexpected argument " + quoted(args[2]));
            }
            // Help for one command is that command run with --help as its sole argument, so "help
            // study" and "study --help" take the same path through run.
            constexpr std::string_view AskForHelp[] = {"--help"};
            return command->run(std::span<const std::string_view>(AskForHelp), environment);
        }
        if (first == "--version") {
            if (args.size() > 1) {
                throw UsageError("", "unexpected argument " + quoted(args[1]));
            }
            return showHelp(environment, "tictactoe-lab (" TTT_PROJECT_NAME ") " TTT_VERSION "\n");
        }
        if (const Command* command = findCommand(first)) {
            // The command's own name is dropped: for "replay 1767225600 --pace 150", run receives
            // the three arguments after "replay".
            return command->run(args.subspan(1), environment);
        }
        if (first.starts_with("-")) {
            constexpr std::string_view Options[] = {"--help", "--version"};
            // Only the lab's own two options are offered as the nearest match, since a command's
            // options are not known before the command is.
            throw UsageError(
                "", cli::withNearest("unknown option " + quoted(first) + " (a command comes first)",
                                     first, Options));
        }
        throw unknownCommand(first);
    } catch (const UsageError& error) {
        // A UsageError that escapes a command's run also ends here; exceptions of other types pass
        // on to the caller.
        return reportUsageError(environment.errors, error);
    }
}

}  // namespace ttt::lab
