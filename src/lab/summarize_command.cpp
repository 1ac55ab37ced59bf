#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_file.h"
#include "cli/format.h"
#include "cli/interrupt.h"
#include "cli/output_file.h"
#include "lab/lab.h"
#include "study/report.h"
#include "study/run_reader.h"
#include "study/svg.h"

namespace ttt::lab {

using cli::CommandHelp;
using cli::CommandLine;
using cli::countOf;
using cli::fieldOf;
using cli::OutputTarget;
using cli::quoted;
using cli::UsageError;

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
        "test blocks. Every row is checked, and the first fault ends the command with its "
        "file and line.",
    .notes =
        "The seconds need not be consecutive: the summary then says over how many "
        "ranges they spread. Memory stays the same however many rows are read.",
    .examples = {"tictactoe-lab summarize runs.csv --svg curve.svg",
                 "tictactoe-lab summarize part-*.csv"},
};

// The picture's target, checked before anything is read: not standard output under another
// name, and not one of the files to read, standard input's among them. Throws UsageError or
// FileError.
OutputTarget svgTarget(const SummarizeOptions& options, const Environment& environment) {
    const OutputTarget target = OutputTarget::resolve(*options.svgPath);
    cli::refuseStandardOutputAgain("summarize", "--svg", target, environment.outDescriptor);
    for (const std::string& file : options.files) {
        const bool read =
            file == "-" ? environment.inDescriptor >= 0 && target.isOpenAs(environment.inDescriptor)
                        : target.isFileAt(file);
        if (read) {
            throw UsageError("summarize",
                             "--svg " + quoted(target.path()) + " is a file to read, " +
                                 (file == "-" ? std::string("standard input") : quoted(file)));
        }
    }
    return target;
}

int summarize(const SummarizeOptions& options, const Environment& environment) {
    if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
        throw UsageError("summarize", "standard input, '-', may be read once");
    }
    const std::optional<OutputTarget> target =
        options.svgPath ? std::optional(svgTarget(options, environment)) : std::nullopt;
    std::optional<study::StudiesRead> read;
    try {
        read = study::readStudies(options.files);
    } catch (const study::CsvFault& fault) {
        throw UsageError("summarize", fault.what());
    }
    if (target) {
        cli::CommandFile picture(*target, environment.out, nullptr);
        picture.write(study::learningCurveSvg(read->statistics, read->runs, false));
        picture.commit();
    }
    const bool pictureToOutput = target && target->kind() == OutputTarget::Kind::StandardOutput;
    std::ostream& summaryOut = pictureToOutput ? environment.errors : environment.out;
    summaryOut << study::summaryText(
        read->statistics, read->runs, "",
        countOf(read->rows, "row") + " read from " + countOf(options.files.size(), "file") + "\n");
    cli::finishOutput(summaryOut);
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
