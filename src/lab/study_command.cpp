/*
 * Carries the study command from its options to its exit status. commandLine describes the options
 * that fill a StudyRequest, and makeStudy plans the request, runs it, feeds the records to the
 * statistics and the files, commits the files and prints the summary. The order is part of the
 * contract: signal handling before files, files before the summary, and a late file fault after
 * it. studyArguments gives the same option parser to callers that hold the arguments as a list, as
 * the web page's server does.
 */
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "cli/command.h"
#include "cli/format.h"
#include "cli/interrupt.h"
#include "cli/progress.h"
#include "driver/program.h"
#include "explain/learner_options.h"
#include "lab/lab.h"
#include "study/report.h"
#include "study/statistics.h"
#include "study/study.h"
#include "study/study_files.h"

namespace ttt::lab {

using cli::CommandHelp;
using cli::CommandLine;
using cli::fieldOf;
using cli::format;
using study::StudyRequest;

namespace {

// A function and not a constant, since the help of --jobs names the number of hardware threads,
// which is known only at run time.
CommandLine<StudyRequest> commandLine(unsigned hardwareThreads) {
    // With 8 hardware threads the help of --jobs reads "the hardware threads, 8 here)"; with 0,
    // which the standard library gives when it cannot tell, the number is left out. The count of
    // runs that fit in memory is worked out from the budget and runMemory, so it follows a change
    // of either, but the "4 GiB" beside it is plain text and does not.
    return {
        "study",
        explain::withSettings<StudyRequest>(
            {
                {.name = "--runs",
                 .valueName = "N",
                 .field = fieldOf<&StudyRequest::runs>(),
                 .help = "runs to make, {range} (default {default})",
                 .range = {1, study::MostStudyRuns}},
                {.name = "--first",
                 .valueName = "SECOND",
                 .field = cli::secondFieldOf<&StudyRequest::first>(),
                 .help = "the first start second, in seconds since 1970-01-01 00:00:00 UTC, "
                         "{range}, or as a date and time in UTC, 2026-01-01T00:00:00Z "
                         "(default: the current second)",
                 .range = {0, LastSecond},
                 .expected = cli::SecondForms},
                {.name = "--blocks",
                 .valueName = "B",
                 .field = fieldOf<&StudyRequest::blocks>(),
                 .help = "test blocks per run, {range} (default {default}, the program's own); "
                         "more blocks train longer",
                 .range = {1, MostBlocks}},
            },
            {
                {.name = "--jobs",
                 .valueName = "J",
                 .field = fieldOf<&StudyRequest::jobs>(),
                 .help = "runs at once, {range} (default: the hardware threads" +
                         (hardwareThreads > 0 ? ", " + std::to_string(hardwareThreads) + " here)"
                                              : std::string(")")) +
                         ", and no more than 4 GiB of memory holds: " +
                         std::to_string(study::StudyMemoryBudget /
                                        study::runMemory({.attempts = MostAttempts}, true)) +
                         " runs of --attempts " + std::to_string(MostAttempts) + " with --quality",
                 .range = {1, 1'024}},
                {.name = "--shard",
                 .valueName = "K/N",
                 .field = fieldOf<&StudyRequest::shard>(),
                 .help = "make only the K-th of N contiguous parts of the runs, {range}, the "
                         "first runs mod N parts one run longer; with --first",
                 .range = {1, study::MostShards}},
                {.name = "--csv",
                 .valueName = "FILE",
                 .field = fieldOf<&StudyRequest::csvPath>(),
                 .help = "write every score report to FILE, one row per run and block"},
                {.name = "--svg",
                 .valueName = "FILE",
                 .field = cli::svgFileFieldOf<&StudyRequest::svgPath>(),
                 .help = "draw the learning curve into FILE",
                 .expected = cli::SvgNameForms},
                {.name = "--quality",
                 .valueName = {},
                 .field = fieldOf<&StudyRequest::quality>(),
                 .help = "judge every run's learner at the close of every block, as evaluate "
                         "does: the CSV gains the columns reached, missed_wins, thrown_draws, "
                         "random_win, random_draw, random_loss and beaten_in, the summary how "
                         "often a random opponent wins, and the picture its curve"},
            })};
}

// Some of these promises are kept in makeStudy: the choice of stream for the summary, and the
// handling of the first Ctrl-C, which still leads to committed files and a summary.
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

// The study of a request: its runs on many threads, folded into the statistics and written
// to its files, with a progress line meanwhile, and its summary. Ctrl-C stops it after the
// runs in flight.
int makeStudy(const StudyRequest& request, const Environment& environment) {
    // Planning gets the clock and the thread count from the environment, not from the system, so a
    // caller can fix both. It comes before the files are set up, so a request that cannot be
    // planned ends as a usage error without touching a file.
    study::StudyPlan plan;
    try {
        plan = study::planStudy(request, environment.now, environment.hardwareThreads);
    } catch (const study::PlanError& error) {
        throw cli::UsageError("study", error.what());
    }
    study::StudyFiles files(request, environment.out, environment.outDescriptor);
    // With a file on standard output, the summary goes to standard error.
    std::ostream& summaryOut = files.toStandardOutput() ? environment.errors : environment.out;

    // The handlers come first, so that no temporary file exists before the handler that
    // removes it.
    std::atomic<bool> stop{false};
    // From here on stop has two sources: a signal, through interrupts, and a failed write, through
    // the record callback below.
    cli::Interrupts interrupts(stop);
    files.open(&interrupts);

    // The sizes come from the plan, not the request, so the statistics fit the runs that are
    // really made.
    study::StudyStatistics statistics(plan.blocks, plan.quality);
    cli::Progress progress(plan.runs, environment.progressStream);
    // The steady clock does not jump when the system time is set, so the elapsed time cannot turn
    // negative. It starts after the files are opened and leaves that out.
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const std::uint32_t completed = study::runStudy(
        plan, stop,
        [&](const study::RunRecord& record) {
            // The statistics take the record before the files do, so a run whose row could not be
            // written is still counted in the summary. The failure only asks for a stop; the fault
            // itself is dealt with after the runs.
            statistics.add(record);
            if (!files.add(record)) {
                stop = true;
            }
        },
        [&](std::uint32_t done) { progress.update(done, elapsed()); });
    // interrupted is asked of the signal handling and not read from stop, because stop is also set
    // by a failed write, which is no interruption. The time is taken here, so committing the files
    // does not count in it.
    const study::StudyOutcome outcome{
        .plan = plan,
        .completed = completed,
        .interrupted = interrupts.interrupted(),
        .seconds = elapsed(),
    };
    // The progress line has to be gone before anything else is printed, or the summary could run
    // into it on a terminal.
    progress.clear();

    // The files are complete before the summary, which tells of a file that failed after
    // another one was written.
    const study::StudyFiles::Committed committed = files.commit(statistics, outcome);
    // For --shard 2/5 the lead is "Shard 2/5:", which tells the summaries of the parts apart.
    const std::string lead =
        request.shard ? format("Shard %u/%u:", request.shard->index, request.shard->count) : "";
    const std::string summary = study::outcomeText(statistics, outcome, committed, lead);
    summaryOut << summary;
    cli::finishOutput(summaryOut);
    // Thrown only after the summary is out, so that the results of a long study are not lost with
    // one file. The throw also takes precedence over the interrupted status below.
    if (committed.lateFault) {
        throw *committed.lateFault;
    }
    // A study cut short by a signal prints its summary like a whole one, so the exit status is
    // what lets a script tell them apart.
    return outcome.interrupted ? cli::ExitInterrupted : 0;
}

}  // namespace

// There is no Environment here, so the thread count is asked of the system directly. The parser is
// the command's own, so ranges and defaults cannot drift apart between the two ways in.
study::StudyRequest studyArguments(std::span<const std::string_view> args) {
    return commandLine(std::thread::hardware_concurrency()).parse(args).value();
}

// commandOf gets the function commandLine where commands with fixed options pass a constant Line.
const Command StudyCommand = cli::commandOf<commandLine, Help, makeStudy>(
    "study", "make many runs and show how the score grows as the learner trains");

}  // namespace ttt::lab
