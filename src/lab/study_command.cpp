#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <memory>
#include <optional>

#include "driver/program.h"
#include "lab/command.h"
#include "lab/format.h"
#include "lab/interrupt.h"
#include "lab/output_file.h"
#include "lab/progress.h"
#include "lab/report.h"
#include "lab/statistics.h"
#include "lab/study.h"
#include "lab/svg.h"

namespace ttt::lab {

namespace {

struct StudyOptions {
    std::uint32_t runs = 100;
    std::optional<std::uint32_t> first;  // none: the current second
    std::uint32_t blocks = RunTestBlocks;
    std::optional<std::uint32_t> jobs;  // none: the hardware threads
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
                 .range = {1, 1'000}},
                {.name = "--jobs",
                 .valueName = "J",
                 .field = fieldOf<&StudyOptions::jobs>(),
                 .help = "runs at once, {range} (default: the hardware threads, " +
                         std::to_string(hardwareThreads) + " here)",
                 .range = {1, 1'024}},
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
        "A value may also follow its option as --runs=500. The results do not depend on "
        "J. Ctrl-C stops the study after the runs in flight and reports the runs "
        "completed; a second Ctrl-C ends it at once.",
    .examples = {"tictactoe-lab study --runs 1000 --first 1767225600 --svg curve.svg",
                 "tictactoe-lab study --runs 200 --blocks 50 --csv runs.csv"},
};

// The study that the options ask for: its first second from --first or the clock, its last
// second within the clock's range, and no more threads than runs. Throws UsageError.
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
    const unsigned jobs = options.jobs.value_or(std::max(1u, hardwareThreads));
    return StudyPlan{.first = static_cast<std::uint32_t>(first),
                     .runs = options.runs,
                     .blocks = static_cast<std::int32_t>(options.blocks),
                     .jobs = std::min<unsigned>(jobs, options.runs)};
}

// An output file of the study, its temporary name kept for a signal that ends the program
// at once.
struct StudyFile {
    StudyFile(const std::string& path, Interrupts& signals) : file(path), interrupts(signals) {
        interrupts.removeOnAbort(file.temporaryPath());
    }
    ~StudyFile() { interrupts.forget(file.temporaryPath()); }
    StudyFile(const StudyFile&) = delete;
    StudyFile& operator=(const StudyFile&) = delete;
    OutputFile file;
    Interrupts& interrupts;
};

int cannotWriteFile(const Environment& environment, const FileError& error) {
    return reportUsageError(environment.errors, UsageError("study", error.what()));
}

int runPlannedStudy(const StudyOptions& options, const StudyPlan& plan,
                    const Environment& environment) {
    if (options.csvPath && options.svgPath && *options.csvPath == *options.svgPath) {
        return reportUsageError(environment.errors,
                                UsageError("study", "'--csv' and '--svg' name the same file " +
                                                        quoted(*options.csvPath)));
    }
    std::atomic<bool> stop{false};
    Interrupts interrupts(stop);
    std::unique_ptr<StudyFile> csv;
    std::unique_ptr<StudyFile> svg;
    try {
        if (options.csvPath) {
            csv = std::make_unique<StudyFile>(*options.csvPath, interrupts);
            csv->file.write(csvHeader());
        }
        if (options.svgPath) {
            svg = std::make_unique<StudyFile>(*options.svgPath, interrupts);
        }
    } catch (const FileError& error) {
        return cannotWriteFile(environment, error);
    }

    StudyStatistics statistics(plan.blocks);
    Progress progress(plan.runs, environment.terminal);
    std::optional<FileError> fileFault;
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const std::uint32_t completed = runStudy(
        plan, stop,
        [&](const RunRecord& record) {
            statistics.add(record);
            if (csv && !fileFault) {
                try {
                    csv->file.write(csvRows(record));
                } catch (const FileError& error) {
                    fileFault = error;
                    stop = true;
                }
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

    try {
        if (fileFault) {
            throw *fileFault;
        }
        if (svg) {
            svg->file.write(learningCurveSvg(statistics, runsOf(outcome), outcome.interrupted));
        }
        if (csv) {
            csv->file.commit();
        }
        if (svg) {
            svg->file.commit();
        }
    } catch (const FileError& error) {
        return cannotWriteFile(environment, error);
    }

    const double rate = outcome.seconds > 0.0 ? outcome.completed / outcome.seconds : 0.0;
    const std::string closing = format("%.2f s on %s, %.1f runs per second\n", outcome.seconds,
                                       countOf(plan.jobs, "thread").c_str(), rate);
    std::string summary;
    if (outcome.interrupted) {
        summary =
            format("Interrupted after %" PRIu32 " of %" PRIu32 " runs.\n", completed, plan.runs);
    }
    summary += summaryText(statistics, runsOf(outcome), "", closing);
    environment.out << summary << std::flush;
    if (!environment.out) {
        return reportCannotWrite(environment.errors);
    }
    return outcome.interrupted ? ExitInterrupted : 0;
}

int study(std::span<const std::string_view> args, const Environment& environment) {
    return parseAndRun(commandLine(environment.hardwareThreads), Help, args, environment,
                       [&](const StudyOptions& options) {
                           StudyPlan plan;
                           try {
                               plan =
                                   planStudy(options, environment.now, environment.hardwareThreads);
                           } catch (const UsageError& error) {
                               return reportUsageError(environment.errors, error);
                           }
                           return runPlannedStudy(options, plan, environment);
                       });
}

}  // namespace

const Command StudyCommand{
    .name = "study",
    .summary = "make many runs and show how the score grows as the learner trains",
    .run = study,
};

}  // namespace ttt::lab
