/*
 * Carries out two commands of the lab: one plays many runs and sums them up, the other plays a
 * single run on a paced screen. In the first, options become a StudyPlan, runStudy hands its
 * finished runs to the statistics and to the CSV file, and the outcome then feeds the picture and
 * the printed summary. Output files are opened before the runs and committed after them, and the
 * summary comes last. Errors end as a message on the error stream and an exit status.
 */
#include "lab/commands.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "driver/console_view.h"
#include "driver/program.h"
#include "lab/interrupt.h"
#include "lab/output_file.h"
#include "lab/progress.h"
#include "lab/report.h"
#include "lab/statistics.h"
#include "lab/study.h"
#include "lab/svg.h"

namespace ttt::lab {

namespace {

int cannotWriteOutput(std::ostream& errors) {
    errors << "tictactoe-lab: cannot write to standard output\n";
    return ExitCannotWrite;
}

int fault(std::ostream& errors, HelpTopic topic, const std::string& message) {
    errors << message << "\n" << helpHint(topic) << "\n";
    return ExitUsage;
}

int cannotWriteFile(std::ostream& errors, const FileError& error) {
    return fault(errors, HelpTopic::Study, commandName(HelpTopic::Study) + ": " + error.what());
}

// An output file of the study, with its temporary name kept for a signal that ends the
// program at once.
struct StudyFile {
    // The member opens first, so the temporary name exists by the time it is registered for
    // removal.
    explicit StudyFile(const std::string& path) : file(path) {
        removeOnAbort(file.temporaryPath());
    }
    // This body runs before `file` is destroyed, while its temporary path can still be read.
    ~StudyFile() { forgetOnAbort(file.temporaryPath()); }
    StudyFile(const StudyFile&) = delete;
    StudyFile& operator=(const StudyFile&) = delete;
    OutputFile file;
};

// The program's screen with a pause after every board drawn, which first reaches the
// console, so that a person can follow the games.
class PacedView final : public ConsoleView {
public:
    PacedView(std::ostream& out, std::chrono::milliseconds pause)
        : ConsoleView(out), pause_(pause) {}
    void boardDrawn(const Board& board) override {
        ConsoleView::boardDrawn(board);
        // A pause of 0 skips the flush as well as the sleep.
        if (pause_.count() > 0) {
            flush();
            std::this_thread::sleep_for(pause_);
        }
    }

private:
    std::chrono::milliseconds pause_;
};

// A null pointer stands for a file that was not asked for.
std::unique_ptr<StudyFile> openIfAsked(const std::optional<std::string>& path) {
    return path ? std::make_unique<StudyFile>(*path) : nullptr;
}

}  // namespace

int study(const StudyOptions& options, std::time_t now, std::ostream& out, std::ostream& errors) {
    StudyPlan plan;
    try {
        plan.first = firstStartSecond(options, now);
    } catch (const UsageError& error) {
        return fault(errors, error.topic(), error.what());
    }
    // Of the two limits on the threads below, the inner one matters where hardware_concurrency()
    // returns 0 for unknown: one thread is used then. With 8 hardware threads, no --jobs and 3
    // runs, the plan gets 3.
    plan.runs = options.runs;
    plan.blocks = options.blocks;
    // No more threads than runs: the summary reports the threads that were used.
    plan.jobs = std::min(options.jobs.value_or(std::max(1u, std::thread::hardware_concurrency())),
                         plan.runs);

    std::unique_ptr<StudyFile> csv;
    std::unique_ptr<StudyFile> svg;
    std::optional<std::string> fileFault;
    try {
        csv = openIfAsked(options.csvPath);
        svg = openIfAsked(options.svgPath);
        // The header goes out before the first run, so a file that fails at once costs no study.
        if (csv) {
            csv->file.write(csvHeader());
        }
    } catch (const FileError& error) {
        return cannotWriteFile(errors, error);
    }

    handleInterrupts();
    StudyStatistics statistics(plan.blocks);
    Progress progress(plan.runs);
    const auto start = std::chrono::steady_clock::now();
    const std::uint32_t completed = runStudy(
        plan, stopRequested(),
        [&](const RunRecord& record) {
            statistics.add(record);
            // After the first failed write no more rows are tried, though runs that still arrive
            // count in the statistics.
            if (csv && !fileFault) {
                try {
                    csv->file.write(csvRows(record));
                } catch (const FileError& error) {
                    // The message is kept and the study asked to stop, rather than the exception
                    // thrown through runStudy; it is thrown again once runStudy has returned.
                    fileFault = error.what();
                    requestStop();
                }
            }
        },
        [&](std::uint32_t done) { progress.update(done); });
    const StudyOutcome outcome{
        .plan = plan,
        .completed = completed,
        .interrupted = interrupted(),
        .seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
    };
    progress.clear();

    try {
        if (fileFault) {
            throw FileError(*fileFault);
        }
        // The picture is written before either file is committed, so a failure in writing it
        // leaves the CSV file uncommitted too.
        if (svg) {
            svg->file.write(learningCurveSvg(statistics, outcome));
        }
        if (csv) {
            csv->file.commit();
        }
        if (svg) {
            svg->file.commit();
        }
    } catch (const FileError& error) {
        return cannotWriteFile(errors, error);
    }

    out << summaryText(statistics, outcome) << std::flush;
    // The flush above makes a failed write show in the stream's state by now.
    if (!out) {
        return cannotWriteOutput(errors);
    }
    // An interrupted study has still committed its files and printed its summary; just the status
    // differs.
    return outcome.interrupted ? ExitInterrupted : EXIT_SUCCESS;
}

int replay(const ReplayOptions& options, std::istream& in, std::ostream& out,
           std::ostream& errors) {
    PacedView view(out, std::chrono::milliseconds(options.paceMs));
    const std::uint32_t second = options.second;
    // The clock handed to playRun is fixed at the chosen second, which is what makes the run
    // repeat.
    if (!playRun(in, view, [second] { return static_cast<std::time_t>(second); })) {
        return cannotWriteOutput(errors);
    }
    return EXIT_SUCCESS;
}

}  // namespace ttt::lab
