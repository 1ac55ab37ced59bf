#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cli/format.h"
#include "cli/output_file.h"
#include "lab/lab.h"
#include "lab/reading_options.h"
#include "study/comparison.h"
#include "study/run_reader.h"
#include "study/svg.h"

namespace ttt::lab {

using cli::CommandHelp;
using cli::CommandLine;
using cli::fieldOf;
using cli::OutputTarget;

namespace {

struct CompareOptions {
    std::vector<std::string> files;
    std::optional<std::string> by;
    std::optional<std::string> svgPath;
};

constexpr std::array<std::string_view, 3> ByWords{"opponent", "attempts", "interval"};

const CommandLine<CompareOptions> Line{
    "compare",
    {
        {.name = "FILE",
         .valueName = {},
         .field = fieldOf<&CompareOptions::files>(),
         .help = "a CSV file that study --csv wrote, or - for standard input"},
        {.name = "--by",
         .valueName = "SETTING",
         .field = fieldOf<&CompareOptions::by>(),
         .help = "group the runs of all the files by this setting alone: opponent, attempts "
                 "or interval; the runs of a group must agree in the others (default: a "
                 "group for each file and setting)",
         .words = ByWords},
        {.name = "--svg",
         .valueName = "FILE",
         .field = fieldOf<&CompareOptions::svgPath>(),
         .help = "draw each group's median curve and its 25-75 % band into FILE, or - for "
                 "standard output"},
    }};

const CommandHelp Help{
    .description =
        "Reads the runs that studies wrote with study --csv, from two files or more, or from "
        "one file that holds runs of several settings, and shows the groups side by side: "
        "per test block each group's median and mean of the running percentage not lost "
        "(and, in studies of --quality, of the games that a random opponent wins), with "
        "the difference of its mean from the first group's; then, at the last block, each "
        "group's difference from the first with its 95 % confidence interval and the "
        "p-value of a t-test: paired when both groups hold the same start seconds (the "
        "runs of one second share their pool when they share --attempts), Welch's "
        "otherwise.",
    .notes =
        "The first group is the one whose first run is read first. Every row is checked as "
        "summarize checks it; all runs must have the same number of blocks, and all files "
        "the quality figures or none. A file compared with itself shows no difference, "
        "p = 1.",
    .examples = {"tictactoe-lab compare perfect.csv random.csv --svg compared.svg",
                 "tictactoe-lab compare part-*.csv --by opponent"},
};

study::GroupBy groupBy(const std::optional<std::string>& word) {
    if (word == "opponent") {
        return study::GroupBy::Opponent;
    }
    if (word == "attempts") {
        return study::GroupBy::Attempts;
    }
    if (word == "interval") {
        return study::GroupBy::Interval;
    }
    return study::GroupBy::File;
}

int compare(const CompareOptions& options, const Environment& environment) {
    const std::optional<OutputTarget> target =
        checkedReading("compare", options.files, options.svgPath, environment);
    const study::Comparison comparison = readOrRefuse(
        "compare", [&] { return study::readComparison(options.files, groupBy(options.by)); });
    writePictureAndText(
        target, [&] { return study::comparisonSvg(comparison); },
        study::comparisonText(comparison, rowsRead(comparison.rows, options.files.size())),
        environment);
    return 0;
}

int compareCommand(std::span<const std::string_view> args, const Environment& environment) {
    return cli::parseAndRun(Line, Help, args, environment, [&](const CompareOptions& options) {
        return compare(options, environment);
    });
}

}  // namespace

const Command CompareCommand{
    .name = "compare",
    .summary = "compare studies of different settings, with their statistics",
    .run = compareCommand,
    .document = [] { return cli::CommandDoc{.table = Line.table(), .help = Help}; },
};

}  // namespace ttt::lab
