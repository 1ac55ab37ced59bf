#include <optional>
#include <string>
#include <vector>

#include "cli/format.h"
#include "cli/interrupt.h"
#include "cli/output_file.h"
#include "lab/lab.h"
#include "lab/reading_options.h"
#include "study/report.h"
#include "study/run_reader.h"
#include "study/svg.h"

namespace ttt::lab {

using cli::CommandHelp;
using cli::CommandLine;
using cli::fieldOf;
using cli::OutputTarget;

namespace {

struct SummarizeOptions {
    std::vector<std::string> files;
    std::optional<std::string> svgPath;
};

const CommandLine<SummarizeOptions> Line{
    "summarize",
    {
        {.name = "FILE",
         .valueName = {},
         .field = fieldOf<&SummarizeOptions::files>(),
         .help = "a CSV file that study --csv wrote, or - for standard input"},
        {.name = "--svg",
         .valueName = "FILE",
         .field = fieldOf<&SummarizeOptions::svgPath>(),
         .help = "draw the learning curve into FILE, or - for standard output"},
    }};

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
        "ranges they spread. Memory stays the same however many rows are read.",
    .examples = {"tictactoe-lab summarize runs.csv --svg curve.svg",
                 "tictactoe-lab summarize part-*.csv"},
};

int summarize(const SummarizeOptions& options, const Environment& environment) {
    const std::optional<OutputTarget> target =
        checkedReading("summarize", options.files, options.svgPath, environment);
    const study::StudiesRead read =
        readOrRefuse("summarize", [&] { return study::readStudies(options.files); });
    writePictureAndText(
        target, [&] { return study::learningCurveSvg(read.statistics, read.runs, false); },
        study::summaryText(read.statistics, read.runs, "",
                           rowsRead(read.rows, options.files.size())),
        environment);
    return 0;
}

int summarizeCommand(std::span<const std::string_view> args, const Environment& environment) {
    return cli::parseAndRun(Line, Help, args, environment, [&](const SummarizeOptions& options) {
        return summarize(options, environment);
    });
}

}  // namespace

const Command SummarizeCommand{
    .name = "summarize",
    .summary = "summarize the CSV files of studies, made on one machine or many",
    .run = summarizeCommand,
    .document = [] { return cli::CommandDoc{.table = Line.table(), .help = Help}; },
};

}  // namespace ttt::lab
