/*
 * Checks the layer that turns a command's outcome into an exit status and text on the right
 * stream. commandOf joins an option table, a help text and a work function into a Command. Its run
 * parses the arguments, calls the work with the options and the given streams, and converts what
 * either of them throws. The work here fails on request, so each kind of failure passes through
 * the same path.
 */
#include "cli/command.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace ttt::cli {
namespace {

struct CountOptions {
    std::uint32_t count = 3;
    // Picks the exception that count throws; empty, or any word it does not know, lets the work
    // succeed.
    std::optional<std::string> fail;
};

// This table, CountHelp and count are template arguments of CountCommand, so they stand at
// namespace scope, where they can be named as constants.
const CommandLine<CountOptions> CountLine{"count",
                                          {{.name = "--count",
                                            .valueName = "N",
                                            .field = fieldOf<&CountOptions::count>(),
                                            .help = "how many, {range} (default {default})",
                                            .range = {1, 9}},
                                           {.name = "--fail",
                                            .valueName = "HOW",
                                            .field = fieldOf<&CountOptions::fail>(),
                                            .help = "how the work fails"}}};

const CommandHelp CountHelp{.description = "Counts.", .notes = {}, .examples = {}};

// Comparing an empty optional with text gives false, so without --fail control falls through to
// the print. The throws come before any output, which is why the failing cases expect an empty
// out.
int count(const CountOptions& options, const Environment& environment) {
    if (options.fail == "usage") {
        throw UsageError("count", "cannot count so");
    }
    if (options.fail == "file") {
        throw FileError("cannot write 'x'");
    }
    if (options.fail == "output") {
        throw StandardOutputFailed{};
    }
    environment.out << options.count << "\n";
    return 0;
}

// Defined after the table and the help because objects at namespace scope in one file are
// initialized from top to bottom.
const Command CountCommand = commandOf<CountLine, CountHelp, count>("count", "count things");

// A command made by commandOf runs its work on the options, shows its help, and turns each
// failure into its status and message: a usage error with the hint to the help, a file
// without it, and output that cannot be written.
TEST(Command, TurnsEachOutcomeIntoItsStatusAndMessage) {
    struct Case {
        std::vector<std::string_view> args;
        int status;
        std::string out;
        std::string errors;
    };
    // "--count 0" is refused by the parser before count runs, while "--fail usage" throws from
    // inside it; both must end in the same status and hint. The output failure is reported under
    // the program's name alone, without the command's.
    const std::vector<Case> cases = {
        {{"--count", "7"}, 0, "7\n", ""},
        {{}, 0, "3\n", ""},
        {{"--count", "0"},
         ExitRefused,
         "",
         "tictactoe-lab count: '--count' must be from 1 to 9, not '0'\n"
         "Try 'tictactoe-lab count --help' for more information.\n"},
        {{"--fail", "usage"},
         ExitRefused,
         "",
         "tictactoe-lab count: cannot count so\n"
         "Try 'tictactoe-lab count --help' for more information.\n"},
        {{"--fail", "file"}, ExitRefused, "", "tictactoe-lab count: cannot write 'x'\n"},
        {{"--fail", "output"},
         ExitCannotWrite,
         "",
         "tictactoe-lab: cannot write to standard output\n"},
    };
    for (const Case& c : cases) {
        // Fresh streams for each case keep one case's text out of the next comparison. They are
        // declared before the Environment that refers to them, so they outlive it.
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream errors;
        const Environment environment{.in = in, .out = out, .errors = errors};
        EXPECT_EQ(CountCommand.run(c.args, environment), c.status);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(errors.str(), c.errors);
    }
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream errors;
    const Environment environment{.in = in, .out = out, .errors = errors};
    const std::vector<std::string_view> help = {"--help"};
    EXPECT_EQ(CountCommand.run(help, environment), 0);
    // Help is a success: it goes to out, not to errors, and the work's "3" does not appear.
    EXPECT_EQ(out.str(), CountLine.help(CountHelp));
    EXPECT_EQ(CountCommand.name, "count");
    // The two are --count and --fail; the built-in --help has no entry in the table.
    EXPECT_EQ(CountCommand.document().table.size(), 2u);
}

}  // namespace
}  // namespace ttt::cli
