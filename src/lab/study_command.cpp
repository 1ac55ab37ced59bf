#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <memory>
#include <optional>

#include "cli/command_file.h"
#include "cli/format.h"
#include "cli/interrupt.h"
#include "cli/output_file.h"
#include "cli/progress.h"
#include "driver/program.h"
#include "lab/lab.h"
#include "study/csv.h"
#include "study/report.h"
#include "study/statistics.h"
#include "study/study.h"
#include "study/svg.h"

namespace ttt::lab {

using cli::Command;
using cli::CommandFile;
using cli::CommandHelp;
using cli::CommandLine;
using cli::countOf;
using cli::Environment;
using cli::ExitInterrupted;
using cli::fieldOf;
using cli::FileError;
using cli::format;
using cli::Interrupts;
using cli::OutputTarget;
using cli::parseAndRun;
using cli::Progress;
using cli::quoted;
using cli::refuseStandardOutputAgain;
using cli::reportCannotWrite;
using cli::reportUsageError;
using cli::Shard;
using cli::StandardOutputFailed;
using cli::UsageError;
using study::csvHeader;
using study::csvRows;
using study::learningCurveSvg;
using study::RunRecord;
using study::runsOf;
using study::runStudy;
using study::StudyOutcome;
using study::StudyPlan;
using study::StudyStatistics;
using study::summaryText;

namespace {

struct StudyOptions {
    std::uint32_t runs = 100;
    std::optional<std::uint32_t> first;  // none: the current second
    std::uint32_t blocks = RunTestBlocks;
    std::optional<std::uint32_t> jobs;  // none: the hardware threads
    std::optional<Shard> shard;
    std::optional<std::string> csvPath;
    std::optional<std::string> svgPath;
};

CommandLine<StudyOptions> commandLine(unsigned hardwareThreads) {
    return {"study",
            {
                {.name = "--runs",
                 .valueName = "N",
                 .field = fieldOf<&StudyOptions::runs>(),
                 .help = "runs to make, {range} (default {default})",
                 .range = {1, 1'000'000}},
                {.name = "--first",
                 .valueName = "SECOND",
                 .field = fieldOf<&StudyOptions::first>(),
                 .help = "the first start second, in seconds since 1970-01-01 00:00:00 UTC, "
                         "{range} (default: the current second)",
                 .range = {0, LastSecond}},
                {.name = "--blocks",
                 .valueName = "B",
                 .field = fieldOf<&StudyOptions::blocks>(),
                 .help = "test blocks per run, {range} (default {default}, the program's own); "
                         "more blocks train longer",
                 .range = {1, MostBlocks}},
                {.name = "--jobs",
                 .valueName = "J",
                 .field = fieldOf<&StudyOptions::jobs>(),
                 .help = "runs at once, {range} (default: the hardware threads, " +
                         std::to_string(hardwareThreads) + " here)",
                 .range = {1, 1'024}},
                {.name = "--shard",
                 .valueName = "K/N",
                 .field = fieldOf<&StudyOptions::shard>(),
                 .help = "make only the K-th of N contiguous parts of the runs, {range}, the "
                         "first runs mod N parts one run longer; with --first",
                 .range = {1, 10'000}},
                {.name = "--csv",
                 .valueName = "FILE",
                 .field = fieldOf<&StudyOptions::csvPath>(),
                 .help = "write every score report to FILE, one row per run and block"},
                {.name = "--svg",
                 .valueName = "FILE",
                 .field = fieldOf<&StudyOptions::svgPath>(),
                 .help = "draw the learning curve into FILE"},
            }};
}

const CommandHelp Help{
    .description =
        "Makes N whole runs of tictactoe-learner, for the start seconds SECOND, "
        "SECOND+1, and so on, and prints per test block how the running percentage "
        "of test games not lost spreads across the runs, the distribution of the "
        "final percentage, and the worst and the best run.",
    .notes =
        "A value may also follow its option as --runs=500. The results do not depend on J. A "
        "FILE of - is standard output, and the summary then goes to standard error. A file "
        "appears whole when the study ends, and keeps the mode of a file it replaces. Ctrl-C "
        "stops the study after the runs in flight and reports the runs completed; a second "
        "Ctrl-C ends it at once.",
    .examples = {"tictactoe-lab study --runs 1000 --first 1767225600 --svg curve.svg",
                 "tictactoe-lab study --runs 200 --blocks 50 --csv runs.csv"},
};

// The study that the options ask for: its first second from --first or the clock, its last
// second within the clock's range, the part of a shard, and no more threads than runs.
// Throws UsageError.
StudyPlan planStudy(const StudyOptions& options, std::time_t now, unsigned hardwareThreads) {
    std::uint64_t first = 0;
    std::string from;
    if (options.first) {
        first = *options.first;
        from = "--first " + std::to_string(first);
    } else if (now >= 0 && static_cast<std::uint64_t>(now) <= LastSecond) {
        first = static_cast<std::uint64_t>(now);
        from = "the clock's " + std::to_string(first);
    } else {
        throw UsageError("study", "the clock lies outside the start seconds; give --first");
    }
    if (first + options.runs - 1 > LastSecond) {
        throw UsageError("study", "from " + from + ", " + countOf(options.runs, "run") +
                                      " end past " + std::to_string(LastSecond));
    }
    std::uint32_t runs = options.runs;
    if (options.shard) {
        const Shard& shard = *options.shard;
        if (!options.first) {
            throw UsageError("study",
                             "--shard needs --first, as the clock differs between machines");
        }
        if (shard.count > runs) {
            throw UsageError("study",
                             format("--shard %u/%u asks for %u parts of only %s", shard.index,
                                    shard.count, shard.count, countOf(runs, "run").c_str()));
        }
        // The first runs mod N parts are one run longer than the others.
        const std::uint32_t length = runs / shard.count;
        const std::uint32_t longer = runs % shard.count;
        first += std::uint64_t{shard.index} * length + std::min(shard.index, longer);
        runs = length + (shard.index < longer ? 1 : 0);
    }
    const unsigned jobs = options.jobs.value_or(std::max(1u, hardwareThreads));
    return StudyPlan{.first = static_cast<std::uint32_t>(first),
                     .runs = runs,
                     .blocks = static_cast<std::int32_t>(options.blocks),
                     .jobs = std::min<unsigned>(jobs, runs)};
}

int cannotWriteFile(const Environment& environment, const std::string& problem) {
    return reportUsageError(environment.errors, UsageError("study", problem));
}

// The targets of the study's files, resolved and checked before any work: two names for one
// file, or a file that is standard output already, are refused, and so is standard output
// for both. Throws UsageError.
void checkTargets(const std::optional<OutputTarget>& csv, const std::optional<OutputTarget>& svg,
                  int outDescriptor) {
    using Kind = OutputTarget::Kind;
    if (csv && svg && csv->sameFileAs(*svg)) {
        throw UsageError("study", csv->kind() == Kind::StandardOutput
                                      ? "only one of --csv and --svg may be '-'"
                                      : "--csv " + quoted(csv->path()) + " and --svg " +
                                            quoted(svg->path()) + " are the same file");
    }
    for (const auto& [option, target] : {std::pair{"--csv", &csv}, std::pair{"--svg", &svg}}) {
        if (*target) {
            refuseStandardOutputAgain("study", option, **target, outDescriptor);
        }
    }
}

int runPlannedStudy(const StudyOptions& options, const StudyPlan& plan,
                    const Environment& environment) {
    std::optional<OutputTarget> csvTarget;
    std::optional<OutputTarget> svgTarget;
    try {
        if (options.csvPath) {
            csvTarget = OutputTarget::resolve(*options.csvPath);
        }
        if (options.svgPath) {
            svgTarget = OutputTarget::resolve(*options.svgPath);
        }
        checkTargets(csvTarget, svgTarget, environment.outDescriptor);
    } catch (const FileError& error) {
        return cannotWriteFile(environment, error.what());
    }
    const bool filesToOutput =
        (csvTarget && csvTarget->kind() == OutputTarget::Kind::StandardOutput) ||
        (svgTarget && svgTarget->kind() == OutputTarget::Kind::StandardOutput);
    // With a file on standard output, the summary goes to standard error.
    std::ostream& summaryOut = filesToOutput ? environment.errors : environment.out;

    // The handlers come first, so that no temporary file exists before the handler that
    // removes it; opening a file in place may wait (a pipe without a reader).
    std::atomic<bool> stop{false};
    Interrupts interrupts(stop);
    std::unique_ptr<CommandFile> csv;
    std::unique_ptr<CommandFile> svg;
    std::optional<std::string> fileFault;
    try {
        if (csvTarget) {
            csv = std::make_unique<CommandFile>(*csvTarget, environment.out, &interrupts);
            csv->write(csvHeader());
        }
        if (svgTarget) {
            svg = std::make_unique<CommandFile>(*svgTarget, environment.out, &interrupts);
        }
    } catch (const FileError& error) {
        return cannotWriteFile(environment, error.what());
    } catch (const StandardOutputFailed&) {
        return reportCannotWrite(environment.errors);
    }

    StudyStatistics statistics(plan.blocks);
    Progress progress(plan.runs, environment.terminal);
    bool outputFailed = false;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const std::uint32_t completed = runStudy(
        plan, stop,
        [&](const RunRecord& record) {
            statistics.add(record);
            if (!csv || fileFault || outputFailed) {
                return;
            }
            try {
                csv->write(csvRows(record));
            } catch (const FileError& error) {
                fileFault = error.what();
                stop = true;
            } catch (const StandardOutputFailed&) {
                outputFailed = true;
                stop = true;
            }
        },
        [&](std::uint32_t done) { progress.update(done, elapsed()); });
    const StudyOutcome outcome{
        .plan = plan,
        .completed = completed,
        .interrupted = interrupts.interrupted(),
        .seconds = elapsed(),
    };
    progress.clear();
    if (outputFailed) {
        return reportCannotWrite(environment.errors);
    }
    if (fileFault) {
        return cannotWriteFile(environment, *fileFault);
    }

    // The files are complete before the summary; a file that fails after another one was
    // written leaves that one, and the summary tells of both.
    std::string written;
    try {
        if (svg) {
            svg->write(learningCurveSvg(statistics, runsOf(outcome), outcome.interrupted));
        }
        if (csv) {
            csv->commit();
            written = csv->name();
        }
        if (svg) {
            svg->commit();
        }
    } catch (const StandardOutputFailed&) {
        return reportCannotWrite(environment.errors);
    } catch (const FileError& error) {
        if (written.empty()) {
            return cannotWriteFile(environment, error.what());
        }
        fileFault = "wrote " + written + ", but " + error.what();
    }

    const double rate = outcome.seconds > 0.0 ? outcome.completed / outcome.seconds : 0.0;
    const std::string closing = format("%.2f s on %s, %.1f runs per second\n", outcome.seconds,
                                       countOf(plan.jobs, "thread").c_str(), rate);
    std::string summary;
    if (outcome.interrupted) {
        summary =
            format("Interrupted after %" PRIu32 " of %" PRIu32 " runs.\n", completed, plan.runs);
    }
    const std::string lead =
        options.shard ? format("Shard %u/%u:", options.shard->index, options.shard->count) : "";
    summary += summaryText(statistics, runsOf(outcome), lead, closing);
    summaryOut << summary << std::flush;
    if (!summaryOut) {
        return reportCannotWrite(environment.errors);
    }
    if (fileFault) {
        return cannotWriteFile(environment, *fileFault);
    }
    return outcome.interrupted ? ExitInterrupted : 0;
}

int study(std::span<const std::string_view> args, const Environment& environment) {
    return parseAndRun(commandLine(environment.hardwareThreads), Help, args, environment,
                       [&](const StudyOptions& options) {
                           return runPlannedStudy(
                               options,
                               planStudy(options, environment.now, environment.hardwareThreads),
                               environment);
                       });
}

}  // namespace

const Command StudyCommand{
    .name = "study",
    .summary = "make many runs and show how the score grows as the learner trains",
    .run = study,
};

}  // namespace ttt::lab
