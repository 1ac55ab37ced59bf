/*
 * Compares groups of runs read from study files and shows them as text and, if asked, as a
 * picture. The command line fills a CompareOptions, compare turns the word of --by into a Setting,
 * and readAndShow receives three callbacks: one that reads the files into a study::Comparison, one
 * that draws it and one that words it. The statistics themselves are worked out behind those
 * calls.
 */
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "lab/lab.h"
#include "lab/reading_options.h"
#include "study/comparison.h"
#include "study/run_reader.h"
#include "study/svg.h"

namespace ttt::lab {

using cli::CommandHelp;
using cli::CommandLine;
using cli::fieldOf;

namespace {

struct CompareOptions {
    std::vector<std::string> files;
    // None means a group for each file and setting.
    std::optional<std::string> by;
    std::optional<std::string> svgPath;
    bool partial = false;
};

// The words of --by: the names of the training settings.
const std::vector<std::string_view> ByWords = [] {
    // The words are views into the names of TrainingSettingsTable, not copies, so those names must
    // outlive this list. A setting added to the table becomes a word of --by without a change
    // here, but the help text below names the settings by hand.
    std::vector<std::string_view> words;
    for (const Setting& setting : TrainingSettingsTable) {
        words.push_back(setting.name);
    }
    return words;
}();

// This must stay below ByWords: objects at namespace scope in one file are initialized in the
// order of their definitions, and this one reads that list while it is built.
const CommandLine<CompareOptions> Line{
    "compare",
    {
        filesToRead<CompareOptions>(),
        {.name = "--by",
         .valueName = "SETTING",
         .field = fieldOf<&CompareOptions::by>(),
         .help = "group the runs of all the files by this setting alone: opponent, attempts "
                 "or interval; the runs of a group must agree in the others (default: a "
                 "group for each file and setting)",
         .words = ByWords},
        pictureOfFiles<CompareOptions>("each group's median curve and its 25-75 % band"),
        partialStudies<CompareOptions>("compare"),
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
        "the quality figures or none. Runs missing from a study are refused by name, "
        "unless --partial. A file compared with itself shows no difference, p = 1.",
    .examples = {"tictactoe-lab compare perfect.csv random.csv --svg compared.svg",
                 "tictactoe-lab compare part-*.csv --by opponent"},
};

int compare(const CompareOptions& options, const Environment& environment) {
    // A null pointer carries the default grouping on to readComparison.
    const Setting* by = options.by ? settingNamed(*options.by) : nullptr;
    // The reading callback captures `options` and `by` by reference, which is sound while
    // readAndShow calls it before returning. The text callback also takes a closing passage, which
    // readAndShow supplies.
    return readAndShow(
        "compare", options, environment, [&] { return study::readComparison(options.files, by); },
        [](const study::Comparison& comparison) { return study::comparisonSvg(comparison); },
        [](const study::Comparison& comparison, const std::string& closing) {
            return study::comparisonText(comparison, closing);
        });
}

}  // namespace

const Command CompareCommand = cli::commandOf<Line, Help, compare>(
    "compare", "compare studies of different settings, with their statistics");

}  // namespace ttt::lab
