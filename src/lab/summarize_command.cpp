/*
 * Summarizes the CSV files of earlier studies without making a run. The command is put together
 * from shared parts: the option builders describe the command line, and readAndShow is given three
 * functions, one that reads the files, one that draws the picture and one that writes the text.
 * What is read travels between them as a StudiesRead, which holds the statistics and the account
 * of the runs.
 */
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "lab/lab.h"
#include "lab/reading_options.h"
#include "study/report.h"
#include "study/run_reader.h"
#include "study/svg.h"

namespace ttt::lab {

using cli::CommandHelp;
using cli::CommandLine;

namespace {

// The option builders below are given this type but no pointers to its fields, so the names files,
// svgPath and partial matter to them.
struct SummarizeOptions {
    std::vector<std::string> files;
    std::optional<std::string> svgPath;
    bool partial = false;
};

// The command's name is passed to partialStudies as well, and again to readAndShow, so renaming
// the command means changing each of them.
const CommandLine<SummarizeOptions> Line{
    "summarize",
    {filesToRead<SummarizeOptions>(), pictureOfFiles<SummarizeOptions>("the learning curve"),
     partialStudies<SummarizeOptions>("summarize")}};

const CommandHelp Help{
    .description =
        "Reads the runs that study --csv wrote, from one file or many (the parts of a study "
        "split into shards, say), and prints the summary that study prints for the same "
        "runs, and with --svg draws its picture. The files may come in any order; together "
        "they must hold whole runs, each start second once, all with the same number of "
        "test blocks and the same settings (compare sets studies of different settings side "
        "by side). Every row is checked, and the first fault ends the command with its "
        "file and line.",
    .notes =
        "The seconds need not be consecutive: the summary then says over how many "
        "ranges they spread. Every row names the study it was made for, so runs missing "
        "from a study (a shard not made, a study stopped part way) are refused by name, "
        "unless --partial; several whole studies of the same settings summarize together. "
        "Memory stays the same however many rows are read.",
    .examples = {"tictactoe-lab summarize runs.csv --svg curve.svg",
                 "tictactoe-lab summarize part-*.csv"},
};

// Nothing is read in this function itself: the lambdas run inside readAndShow. The first one
// borrows options by reference, which holds because options outlives the call; the other two
// capture nothing and work from their arguments alone.
int summarize(const SummarizeOptions& options, const Environment& environment) {
    return readAndShow(
        "summarize", options, environment, [&] { return study::readStudies(options.files); },
        [](const study::StudiesRead& read) {
            return study::learningCurveSvg(read.statistics, read.runs, false);
        },
        [](const study::StudiesRead& read, const std::string& closing) {
            return study::summaryText(read.statistics, read.runs, "", closing);
        });
}

}  // namespace

const Command SummarizeCommand = cli::commandOf<Line, Help, summarize>(
    "summarize", "summarize the CSV files of studies, made on one machine or many");

}  // namespace ttt::lab
