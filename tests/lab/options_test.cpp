/*
 * Checks how a list of command-line words becomes the options of one command, a request for help,
 * or a refusal. Accepted lines come back as a Command, from which std::get takes the alternative
 * expected. Refused lines throw UsageError, which carries both the message and the help topic that
 * goes with it. The tests pair each numeric limit that is accepted with the nearest value refused,
 * so a changed limit or wording has to be changed here as well.
 */
#include "lab/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ttt::lab {
namespace {

// Taking a vector lets a test write its words as a braced list. The views refer to string
// literals, which outlive the vector that is gone once this returns.
Command parse(std::vector<std::string_view> args) {
    return parseCommandLine(args);
}

TEST(CommandLine, StudyTakesEachOptionInBothFormsAndHasItsDefaults) {
    // std::get throws if the result holds another alternative, so a line parsed as the wrong
    // command fails the test here.
    const auto defaults = std::get<StudyOptions>(parse({"study"}));
    EXPECT_EQ(defaults.runs, 100u);
    EXPECT_FALSE(defaults.first);
    EXPECT_EQ(defaults.blocks, 10);
    EXPECT_FALSE(defaults.jobs);
    EXPECT_FALSE(defaults.csvPath);
    EXPECT_FALSE(defaults.svgPath);

    // Mixes "--name value" with "--name=value" in one line. It also takes the highest blocks,
    // 1000, the highest jobs, 1024, and the lowest first second, 0.
    const auto given =
        std::get<StudyOptions>(parse({"study", "--runs", "500", "--first=0", "--blocks", "1000",
                                      "--jobs=1024", "--csv", "a.csv", "--svg=b.svg"}));
    EXPECT_EQ(given.runs, 500u);
    EXPECT_EQ(given.first, 0u);
    EXPECT_EQ(given.blocks, 1000);
    EXPECT_EQ(given.jobs, 1024u);
    EXPECT_EQ(given.csvPath, "a.csv");
    EXPECT_EQ(given.svgPath, "b.svg");

    // The highest count of runs and the lowest of blocks. This first second is above 2147483647,
    // so a signed 32-bit number could not hold it.
    const auto edges = std::get<StudyOptions>(
        parse({"study", "--runs=1000000", "--first", "3294967296", "--blocks=1"}));
    EXPECT_EQ(edges.runs, 1'000'000u);
    EXPECT_EQ(edges.first, 3294967296u);
    // The last start second counts the first run itself: 4294967295 + 1 - 1 stays at the highest
    // second allowed.
    EXPECT_EQ(lastStartSecond(4294967295u, 1), 4294967295u);
}

TEST(CommandLine, ReplayTakesASecondAndAPace) {
    const auto plain = std::get<ReplayOptions>(parse({"replay", "1767225600"}));
    EXPECT_EQ(plain.second, 1767225600u);
    EXPECT_EQ(plain.paceMs, 0);
    // The option may stand before the second or, as in the last check, after it.
    const auto paced = std::get<ReplayOptions>(parse({"replay", "--pace=250", "4294967295"}));
    EXPECT_EQ(paced.second, 4294967295u);
    EXPECT_EQ(paced.paceMs, 250);
    EXPECT_EQ(std::get<ReplayOptions>(parse({"replay", "7", "--pace", "10000"})).paceMs, 10000);
}

TEST(CommandLine, HelpForEachTopic) {
    struct Case {
        std::vector<std::string_view> args;
        HelpTopic topic;
    };
    // A help option wins wherever it stands after the command, and replay then needs no second.
    const Case cases[] = {
        {{"--help"}, HelpTopic::General},
        {{"-h"}, HelpTopic::General},
        {{"study", "--help"}, HelpTopic::Study},
        {{"study", "--runs", "5", "-h"}, HelpTopic::Study},
        {{"replay", "--help"}, HelpTopic::Replay},
        {{"replay", "-h", "5"}, HelpTopic::Replay},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::get<ShowHelp>(parse(c.args)).topic, c.topic) << c.args.front();
    }
    // The thread count is passed in, so the text expected is the same on every machine.
    EXPECT_NE(helpText(HelpTopic::Study, 8).find("the hardware threads, 8 here"),
              std::string::npos);
}

TEST(CommandLine, RefusesWhatItCannotRunAndNamesTheProblem) {
    struct Case {
        std::vector<std::string_view> args;
        std::string message;
        HelpTopic topic;
    };
    // A word such as '--runs' is not taken as the value of '--csv', yet '-3' is taken as a value
    // and fails on its range. A number too long for 64 bits is still told as out of range, not as
    // no number. For the last start second, 4294967200 + 97 - 1 = 4294967296, one too many; 96
    // runs would just fit.
    const Case cases[] = {
        {{}, "tictactoe-lab: no command given", HelpTopic::General},
        {{"studdy"}, "tictactoe-lab: unknown command 'studdy'", HelpTopic::General},
        {{"--runs", "5"},
         "tictactoe-lab: unknown option '--runs' (a command comes first)",
         HelpTopic::General},
        {{"study", "--run", "5"}, "tictactoe-lab study: unknown option '--run'", HelpTopic::Study},
        {{"study", "-x"}, "tictactoe-lab study: unknown option '-x'", HelpTopic::Study},
        {{"study", "5"}, "tictactoe-lab study: unexpected argument '5'", HelpTopic::Study},
        {{"study", "--runs"},
         "tictactoe-lab study: option '--runs' needs a value",
         HelpTopic::Study},
        {{"study", "--runs="},
         "tictactoe-lab study: option '--runs' needs a value",
         HelpTopic::Study},
        {{"study", "--csv", "--runs", "5"},
         "tictactoe-lab study: option '--csv' needs a value",
         HelpTopic::Study},
        {{"study", "--runs", "5", "--runs=6"},
         "tictactoe-lab study: option '--runs' is given twice",
         HelpTopic::Study},
        {{"study", "--runs", "12x"},
         "tictactoe-lab study: '--runs' must be a whole number, not '12x'",
         HelpTopic::Study},
        {{"study", "--runs", "1.5"},
         "tictactoe-lab study: '--runs' must be a whole number, not '1.5'",
         HelpTopic::Study},
        {{"study", "--runs", "0"},
         "tictactoe-lab study: '--runs' must be from 1 to 1000000, not '0'",
         HelpTopic::Study},
        {{"study", "--runs", "1000001"},
         "tictactoe-lab study: '--runs' must be from 1 to 1000000, not '1000001'",
         HelpTopic::Study},
        {{"study", "--blocks", "-3"},
         "tictactoe-lab study: '--blocks' must be from 1 to 1000, not '-3'",
         HelpTopic::Study},
        {{"study", "--jobs", "1025"},
         "tictactoe-lab study: '--jobs' must be from 1 to 1024, not '1025'",
         HelpTopic::Study},
        {{"study", "--first", "4294967296"},
         "tictactoe-lab study: '--first' must be from 0 to 4294967295, not '4294967296'",
         HelpTopic::Study},
        {{"study", "--first", "99999999999999999999999"},
         "tictactoe-lab study: '--first' must be from 0 to 4294967295, not "
         "'99999999999999999999999'",
         HelpTopic::Study},
        {{"study", "--first", "4294967200", "--runs", "97"},
         "tictactoe-lab study: the last start second, 4294967296 (--first 4294967200 and 97 runs), "
         "lies beyond 4294967295",
         HelpTopic::Study},
        {{"study", "--csv", "same", "--svg", "same"},
         "tictactoe-lab study: '--csv' and '--svg' name the same file 'same'",
         HelpTopic::Study},
        {{"study", "--help=yes"},
         "tictactoe-lab study: option '--help' takes no value",
         HelpTopic::Study},
        {{"replay"},
         "tictactoe-lab replay: the start second to replay is missing",
         HelpTopic::Replay},
        {{"replay", "5", "6"},
         "tictactoe-lab replay: unexpected argument '6': SECOND is given already",
         HelpTopic::Replay},
        {{"replay", "soon"},
         "tictactoe-lab replay: 'SECOND' must be a whole number, not 'soon'",
         HelpTopic::Replay},
        {{"replay", "5", "--pace", "10001"},
         "tictactoe-lab replay: '--pace' must be from 0 to 10000, not '10001'",
         HelpTopic::Replay},
        {{"replay", "5", "--pace=1", "--pace=2"},
         "tictactoe-lab replay: option '--pace' is given twice",
         HelpTopic::Replay},
        {{"replay", "5", "--speed", "2"},
         "tictactoe-lab replay: unknown option '--speed'",
         HelpTopic::Replay},
    };
    for (const Case& c : cases) {
        try {
            parse(c.args);
            // Reached only when nothing was thrown. The failure is recorded without ending the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const UsageError& error) {
            // The whole message is compared, by its characters since one side is a std::string.
            EXPECT_EQ(error.what(), c.message);
            EXPECT_EQ(error.topic(), c.topic) << c.message;
        }
    }
}

}  // namespace
}  // namespace ttt::lab
