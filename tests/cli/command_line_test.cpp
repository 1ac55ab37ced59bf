/*
 * Checks how one table drives a command's whole command line. Each entry ties a name to a field of
 * an options struct, and the field's type decides how its text is read. Parsing starts from a
 * default struct and ends in one of three ways: the filled struct, an empty result when help is
 * asked for, or a UsageError whose text is compared word for word. The help is built from the same
 * table, so a changed entry alters both the messages and the help expected here. The last tests
 * check the name suggestions and the picture endings on their own.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ttt::cli {
namespace {

// A command with one entry of every kind.
struct Toy {
    // This initializer is the default: parsing leaves it when --count is absent, and the help
    // prints it in place of {default}.
    std::uint32_t count = 7;
    // Empty means not given, which keeps a missing seed apart from a seed of 0.
    std::optional<std::uint32_t> seed;
    std::optional<std::string> file;
    std::optional<Shard> shard;
    // A vector makes the operand gather values, shown as NAME... in the usage line. At least one
    // is required, so an empty list is refused as "missing NAME".
    std::vector<std::string> names;
};

// The order of the entries is the order of the usage line and of the help. {range} is filled from
// .range, which also bounds what parsing accepts. For the shard the range bounds N alone, and K
// then runs from 0 to N-1.
const CommandLine<Toy> ToyLine{
    "toy",
    {
        {.name = "NAME",
         .valueName = {},
         .field = fieldOf<&Toy::names>(),
         .help = "what to work on; - for standard input"},
        {.name = "--count",
         .valueName = "N",
         .field = fieldOf<&Toy::count>(),
         .help = "how many, {range} (default {default})",
         .range = {1, 20}},
        {.name = "--seed",
         .valueName = "S",
         .field = fieldOf<&Toy::seed>(),
         .help = "the seed, {range} (default: the clock)",
         .range = {0, 4294967295}},
        {.name = "--file", .valueName = "FILE", .field = fieldOf<&Toy::file>(), .help = "a file"},
        {.name = "--shard",
         .valueName = "K/N",
         .field = fieldOf<&Toy::shard>(),
         .help = "a part, {range}",
         .range = {1, 100}},
    }};

// Parses arguments that should be accepted. An empty result means help was asked for; the
// expectation records that without ending the test, so value_or supplies a default Toy where a
// dereference would be undefined.
Toy parse(std::vector<std::string_view> args) {
    const std::optional<Toy> toy = ToyLine.parse(args);
    EXPECT_TRUE(toy) << "asked for the help";
    return toy.value_or(Toy{});
}

TEST(CommandLine, TakesEveryEntryInBothFormsAndKeepsTheDefaults) {
    const Toy defaults = parse({"a"});
    EXPECT_EQ(defaults.count, 7u);
    EXPECT_FALSE(defaults.seed || defaults.file || defaults.shard);
    EXPECT_EQ(defaults.names, std::vector<std::string>{"a"});

    // --count takes the argument after it and --seed the text after its '='; both sit at the top
    // of their ranges. The first "-" follows --file and becomes its value, while the later one is
    // a name. "--" is dropped itself, and "--count" and "-x" after it become names.
    const Toy given = parse({"a", "--count", "20", "--seed=4294967295", "b", "--file", "-",
                             "--shard=3/4", "-", "--", "--count", "-x"});
    EXPECT_EQ(given.count, 20u);
    EXPECT_EQ(given.seed, 4294967295u);
    EXPECT_EQ(given.file, "-");
    EXPECT_EQ(given.shard, (Shard{.index = 3, .count = 4}));
    EXPECT_EQ(given.names, (std::vector<std::string>{"a", "b", "-", "--count", "-x"}))
        << "'-' is an operand, and after '--' everything is";
    EXPECT_EQ(parse({"a", "--seed", "0"}).seed, 0u);
}

// Help beats errors on either side of it: "--help" alone lacks its NAME, 99 is beyond the limit of
// 20, and --rubbish is unknown, yet none of these throws.
TEST(CommandLine, TheHelpWinsWhereverItIsAskedFor) {
    for (const std::vector<std::string_view>& args : std::vector<std::vector<std::string_view>>{
             {"--help"}, {"-h"}, {"a", "--count", "99", "-h"}, {"--rubbish", "--help", "x"}}) {
        EXPECT_FALSE(ToyLine.parse(args)) << args.front();
    }
    // Here "-h" comes after "--", so it fills NAME and a Toy comes back.
    EXPECT_TRUE(ToyLine.parse(std::vector<std::string_view>{"--", "-h"})) << "an operand";
}

TEST(CommandLine, RefusesWhatItCannotRunAndNamesTheProblem) {
    struct Case {
        std::vector<std::string_view> args;
        // Holds the text after the "tictactoe-lab toy: " prefix, which is joined on at the
        // comparison.
        std::string message;
    };
    // Neighbouring cases mark where one message gives way to another. "-1" counts as a whole
    // number out of range, but "+3" is not a number at all. A number too long for 64 bits still
    // gets the range message, not the one for text. "--file" refuses "--count" as its value
    // although it accepts "-". In "0/0" both parts are out of range, and N is the one reported;
    // "4/4" has a good N, so K is.
    const Case cases[] = {
        {{}, "missing NAME"},
        {{"--count", "3"}, "missing NAME"},
        {{"a", "--cont", "3"}, "unknown option '--cont'; did you mean '--count'?"},
        {{"a", "-x"}, "unknown option '-x'"},
        {{"a", "--help=yes"}, "option '--help' takes no value"},
        {{"a", "--count", "3", "--count=4"}, "option '--count' is given twice"},
        {{"a", "--count"}, "option '--count' needs a value"},
        {{"a", "--count="}, "option '--count' needs a value"},
        {{"a", "--file", "--count", "3"}, "option '--file' needs a value"},
        {{"a", "--count", "ten"}, "'--count' must be a whole number, not 'ten'"},
        {{"a", "--count", "+3"}, "'--count' must be a whole number, not '+3'"},
        {{"a", "--count", "0"}, "'--count' must be from 1 to 20, not '0'"},
        {{"a", "--count", "21"}, "'--count' must be from 1 to 20, not '21'"},
        {{"a", "--seed", "-1"}, "'--seed' must be from 0 to 4294967295, not '-1'"},
        {{"a", "--seed", "4294967296"}, "'--seed' must be from 0 to 4294967295, not '4294967296'"},
        {{"a", "--seed", "99999999999999999999999"},
         "'--seed' must be from 0 to 4294967295, not '99999999999999999999999'"},
        {{"a", "--shard", "3"}, "'--shard' must be K/N, two whole numbers, not '3'"},
        {{"a", "--shard", "1/x"}, "'--shard' must be K/N, two whole numbers, not '1/x'"},
        {{"a", "--shard", "0/0"}, "'--shard' must have N from 1 to 100, not '0/0'"},
        {{"a", "--shard", "0/101"}, "'--shard' must have N from 1 to 100, not '0/101'"},
        {{"a", "--shard", "4/4"}, "'--shard' must have K from 0 to N-1, not '4/4'"},
    };
    for (const Case& c : cases) {
        try {
            ToyLine.parse(c.args);
            // Reached only when parse returns. Without it, a wrongly accepted case would pass
            // unnoticed; being non-fatal, it lets the remaining cases run.
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const UsageError& error) {
            EXPECT_EQ(error.what(), "tictactoe-lab toy: " + c.message);
            EXPECT_EQ(error.command(), "toy");
        }
    }
}

// The field's type sets how many values an operand takes: a plain number takes one, so a second
// argument is unexpected, where the vector in Toy would gather it.
TEST(CommandLine, AnOperandTakesOneValueUnlessItGathersTheRest) {
    struct One {
        std::uint32_t second = 0;
    };
    const CommandLine<One> line{"one",
                                {{.name = "SECOND",
                                  .valueName = {},
                                  .field = fieldOf<&One::second>(),
                                  .help = "a second, {range}",
                                  .range = {0, 9}}}};
    // The arrow reads the result unchecked, which relies on these arguments not asking for help.
    EXPECT_EQ(line.parse(std::vector<std::string_view>{"5"})->second, 5u);
    // The first pair spells out its type so that the braced ones after it can be deduced. "-5"
    // looks like a number, so it reaches the operand and fails its range; "-x" does not, so it is
    // taken for an option.
    for (const auto& [args, message] : {std::pair<std::vector<std::string_view>, std::string>{
                                            {"5", "6"}, "unexpected argument '6'"},
                                        {{"-5"}, "'SECOND' must be from 0 to 9, not '-5'"},
                                        {{"5", "-x"}, "unknown option '-x'"}}) {
        try {
            line.parse(args);
            ADD_FAILURE() << "accepted: " << message;
        } catch (const UsageError& error) {
            EXPECT_EQ(error.what(), "tictactoe-lab one: " + message);
        }
    }
}

// An optional operand may be left out, and the usage line says so.
TEST(CommandLine, AnOptionalOperandMayBeLeftOut) {
    struct Served {
        std::optional<std::string> folder;
    };
    const CommandLine<Served> line{"served",
                                   {{.name = "FOLDER",
                                     .valueName = {},
                                     .field = fieldOf<&Served::folder>(),
                                     .help = "a folder",
                                     .optional = true}}};
    // Two optionals meet here: the outer one holds a Served because help was not asked for, and
    // the inner one is empty because no folder was given.
    EXPECT_FALSE(line.parse(std::vector<std::string_view>{})->folder.has_value());
    EXPECT_EQ(line.parse(std::vector<std::string_view>{"here"})->folder, "here");
    EXPECT_TRUE(line.help({}).starts_with("Usage: tictactoe-lab served [FOLDER]\n"));
    // Being optional does not make the operand gather: a second folder is still refused.
    EXPECT_THROW(line.parse(std::vector<std::string_view>{"here", "there"}), UsageError);
}

TEST(CommandLine, TheHelpComesFromTheTableAndFitsTheLine) {
    const std::string help = ToyLine.help({.description = "Does toy things with every NAME.",
                                           .notes = "A note.",
                                           .examples = {"tictactoe-lab toy a --count 3"}});
    // The first usage line has 69 characters, and " [--shard K/N]" would make it 83, so it wraps
    // under the first operand, at column 25. Both lists share one help column: two blanks, the
    // longest label ("--shard K/N", 11 characters) and two more blanks put it at 15.
    EXPECT_EQ(help,
              "Usage: tictactoe-lab toy NAME... [--count N] [--seed S] [--file FILE]\n"
              "                         [--shard K/N]\n"
              "\n"
              "Does toy things with every NAME.\n"
              "\n"
              "Arguments:\n"
              "  NAME         what to work on; - for standard input\n"
              "\n"
              "Options:\n"
              "  --count N    how many, 1 to 20 (default 7)\n"
              "  --seed S     the seed, 0 to 4294967295 (default: the clock)\n"
              "  --file FILE  a file\n"
              "  --shard K/N  a part, N from 1 to 100 and K from 0 to N-1\n"
              "  -h, --help   show this help\n"
              "\n"
              "A note.\n"
              "\n"
              "Examples:\n"
              "  tictactoe-lab toy a --count 3\n");
}

// The built-in "-h, --help" is the longest label here, at 10 characters, so the help starts at
// column 14 although "--n N" is shorter. The first line ends at 77 characters, as "line," would
// take it to 83, and the rest continues at the same column.
TEST(CommandLine, ALongHelpWrapsBesideItsLabel) {
    struct Long {
        std::uint32_t n = 1;
    };
    const CommandLine<Long> line{
        "long",
        {{.name = "--n",
          .valueName = "N",
          .field = fieldOf<&Long::n>(),
          .help = "a very long description that goes on and on past the end of the line, "
                  "so that it must wrap, {range}",
          .range = {1, 2}}}};
    EXPECT_NE(line.help({}).find("  --n N       a very long description that goes on and on past "
                                 "the end of the\n"
                                 "              line, so that it must wrap, 1 to 2\n"),
              std::string::npos)
        << line.help({});
}

// A mistyped name finds the name it most likely means, within two edits and fewer than
// half of its characters; a name too far finds none.
TEST(CommandLine, AMistypedNameFindsTheNearestName) {
    // The candidates are passed in, so the search is tested apart from any real list of commands.
    constexpr std::string_view Names[] = {"study",    "summarize", "replay",  "explain",
                                          "evaluate", "play",      "compare", "help"};
    const struct {
        const char* given;
        const char* nearest;  // none: nullptr
    } cases[] = {
        {"stduy", "study"},        {"sutdy", "study"},
        {"studdy", "study"},       {"stud", "study"},
        {"sumarize", "summarize"}, {"paly", "play"},
        {"pla", "play"},           {"hlp", "help"},
        {"explian", "explain"},    {"evalaute", "evaluate"},
        {"learn", nullptr},        {"x", nullptr},
        {"pl", nullptr},           {"replayed", "replay"},
        {"summary", nullptr},      {"", nullptr},
    };
    for (const auto& [given, nearest] : cases) {
        const std::optional<std::string> found = nearestName(given, Names);
        // "(none)" stands for no result on both sides, so a null pointer is never compared or
        // printed.
        EXPECT_EQ(found.value_or("(none)"), nearest ? nearest : "(none)") << given;
    }
    EXPECT_EQ(withNearest("unknown command 'stduy'", "stduy", Names),
              "unknown command 'stduy'; did you mean 'study'?");
    // With no name near enough, the message comes back unchanged.
    EXPECT_EQ(withNearest("unknown command 'x'", "x", Names), "unknown command 'x'");
}

// Only the last ending counts, in either case of letters: "x.png.svg" is not another format, and
// "png" without a dot has no ending.
TEST(CommandLine, APictureOfAnotherFormatIsKnownByItsEnding) {
    for (const char* other :
         {"out.png", "a/b.PNG", "x.jpg", "x.jpeg", "x.gif", "x.pdf", "x.webp", "x.Tiff"}) {
        EXPECT_TRUE(namesOtherPicture(other)) << other;
    }
    for (const char* svg : {"out.svg", "-", "pipe", "png", "x.png.svg", "/dev/stdout", ""}) {
        EXPECT_FALSE(namesOtherPicture(svg)) << svg;
    }
}

}  // namespace
}  // namespace ttt::cli
