#include <algorithm>
#include <memory>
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
#include "study/statistics.h"
#include "study/svg.h"

namespace ttt::lab {

using cli::Command;
using cli::CommandFile;
using cli::CommandHelp;
using cli::CommandLine;
using cli::countOf;
using cli::Environment;
using cli::fieldOf;
using cli::FileError;
using cli::Interrupts;
using cli::OutputTarget;
using cli::parseAndRun;
using cli::quoted;
using cli::refuseStandardOutputAgain;
using cli::reportCannotWrite;
using cli::reportUsageError;
using cli::StandardOutputFailed;
using cli::UsageError;
using study::CsvFault;
using study::learningCurveSvg;
using study::RunReader;
using study::RunRecord;
using study::RunsStudied;
using study::StudyStatistics;
using study::summaryText;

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

// The runs of every file, in start-second order across the files: each file's next run
// stands ready, and the earliest of them goes next.
class MergedRuns {
public:
    explicit MergedRuns(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            readers_.push_back(std::make_unique<RunReader>(path));
            next_.emplace_back();
        }
        for (std::size_t file = 0; file < readers_.size(); ++file) {
            advance(file);
        }
    }

    // The next run of all, or none when every file is read. Throws CsvFault.
    std::optional<RunRecord> next() {
        std::optional<std::size_t> earliest;
        for (std::size_t file = 0; file < next_.size(); ++file) {
            if (!next_[file]) {
                continue;
            }
            if (earliest && next_[file]->second == next_[*earliest]->second) {
                throw CsvFault(readers_[file]->runPlace() + ": start second " +
                               std::to_string(next_[file]->second) + " is in " +
                               readers_[*earliest]->runPlace() + " too");
            }
            if (!earliest || next_[file]->second < next_[*earliest]->second) {
                earliest = file;
            }
        }
        if (!earliest) {
            return std::nullopt;
        }
        std::optional<RunRecord> run = std::move(next_[*earliest]);
        advance(*earliest);
        return run;
    }

    std::int32_t blocks() const { return blocks_; }

    std::uint64_t rows() const {
        std::uint64_t rows = 0;
        for (const auto& reader : readers_) {
            rows += reader->rows();
        }
        return rows;
    }

private:
    // The first run read fixes the blocks of all.
    void advance(std::size_t file) {
        next_[file] = readers_[file]->nextRun(blocks_);
        if (next_[file] && blocks_ == 0) {
            blocks_ = static_cast<std::int32_t>(next_[file]->blocks.size());
        }
    }

    std::vector<std::unique_ptr<RunReader>> readers_;
    std::vector<std::optional<RunRecord>> next_;
    std::int32_t blocks_ = 0;
};

// The picture's target, checked before anything is read: not standard output under another
// name, and not one of the files to read. Throws UsageError or FileError.
OutputTarget svgTarget(const SummarizeOptions& options, int outDescriptor) {
    const OutputTarget target = OutputTarget::resolve(*options.svgPath);
    refuseStandardOutputAgain("summarize", "--svg", target, outDescriptor);
    for (const std::string& file : options.files) {
        if (file != "-" && target.isFileAt(file)) {
            throw UsageError("summarize", "--svg " + quoted(target.path()) +
                                              " is a file to read, " + quoted(file));
        }
    }
    return target;
}

int summarize(const SummarizeOptions& options, const Environment& environment) {
    const auto fault = [&](const std::string& problem) {
        return reportUsageError(environment.errors, UsageError("summarize", problem));
    };
    if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
        return fault("standard input, '-', may be read once");
    }
    std::optional<OutputTarget> target;
    std::optional<StudyStatistics> statistics;
    RunsStudied runs;
    std::uint64_t rows = 0;
    try {
        if (options.svgPath) {
            target = svgTarget(options, environment.outDescriptor);
        }
        MergedRuns merged(options.files);
        while (const std::optional<RunRecord> run = merged.next()) {
            if (!statistics) {
                statistics.emplace(merged.blocks());
                runs = RunsStudied{.runs = 0,
                                   .blocks = merged.blocks(),
                                   .first = run->second,
                                   .last = run->second,
                                   .ranges = 1};
            } else if (run->second != runs.last + 1) {
                ++runs.ranges;
            }
            statistics->add(*run);
            ++runs.runs;
            runs.last = run->second;
        }
        rows = merged.rows();
    } catch (const FileError& error) {
        return fault(error.what());
    } catch (const CsvFault& error) {
        return fault(error.what());
    }

    const bool pictureToOutput = target && target->kind() == OutputTarget::Kind::StandardOutput;
    if (target) {
        // The picture's temporary file lives only here, with the signals held: no signal can
        // end the program while it exists.
        const Interrupts::Held held;
        try {
            CommandFile picture(*target, environment.out, nullptr);
            picture.write(learningCurveSvg(*statistics, runs, false));
            picture.commit();
        } catch (const FileError& error) {
            return fault(error.what());
        } catch (const StandardOutputFailed&) {
            return reportCannotWrite(environment.errors);
        }
    }
    std::ostream& summaryOut = pictureToOutput ? environment.errors : environment.out;
    summaryOut << summaryText(*statistics, runs, "",
                              countOf(rows, "row") + " read from " +
                                  countOf(options.files.size(), "file") + "\n")
               << std::flush;
    return summaryOut ? 0 : reportCannotWrite(environment.errors);
}

int summarizeCommand(std::span<const std::string_view> args, const Environment& environment) {
    return parseAndRun(Line, Help, args, environment, [&](const SummarizeOptions& options) {
        return summarize(options, environment);
    });
}

}  // namespace

const Command SummarizeCommand{
    .name = "summarize",
    .summary = "summarize the CSV files of studies, made on one machine or many",
    .run = summarizeCommand,
};

}  // namespace ttt::lab
