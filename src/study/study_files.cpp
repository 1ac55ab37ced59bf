/*
 * Carries a study's optional CSV and picture from path checks to commit, then words the closing
 * report. Targets are settled in the constructor, opened by open, fed one run at a time by add and
 * finished by commit, whose result outcomeText turns into text. Two pieces of state steer the
 * later steps: a stored write fault, which commit throws again, and an abandoned opening, which
 * turns add and commit into no-ops. The CSV grows row by row as runs arrive, while the picture
 * needs the full statistics and is drawn only at commit.
 */
#include "study/study_files.h"

#include <cinttypes>
#include <utility>

#include "cli/command_line.h"
#include "cli/format.h"
#include "study/csv.h"
#include "study/svg.h"

namespace ttt::study {

namespace {

using Kind = cli::OutputTarget::Kind;

std::optional<cli::OutputTarget> resolve(const std::optional<std::string>& path) {
    return path ? std::optional(cli::OutputTarget::resolve(*path)) : std::nullopt;
}

}  // namespace

StudyFiles::StudyFiles(const StudyRequest& request, std::ostream& out, int outDescriptor)
    : out_(out),
      csvTarget_(resolve(request.csvPath)),
      svgTarget_(resolve(request.svgPath)),
      quality_(request.quality) {
    if (csvTarget_ && svgTarget_ && csvTarget_->sameFileAs(*svgTarget_)) {
        throw cli::UsageError("study", csvTarget_->kind() == Kind::StandardOutput
                                           ? "only one of --csv and --svg may be '-'"
                                           : "--csv " + cli::quoted(csvTarget_->path()) +
                                                 " and --svg " + cli::quoted(svgTarget_->path()) +
                                                 " are the same file");
    }
    // The pairs hold pointers to the members, so the loop tests the targets themselves and skips
    // an option that was not given.
    for (const auto& [option, target] :
         {std::pair{"--csv", &csvTarget_}, std::pair{"--svg", &svgTarget_}}) {
        if (*target) {
            cli::refuseStandardOutputAgain("study", option, **target, outDescriptor);
        }
    }
}

StudyFiles::~StudyFiles() = default;

bool StudyFiles::toStandardOutput() const {
    return (csvTarget_ && csvTarget_->kind() == Kind::StandardOutput) ||
           (svgTarget_ && svgTarget_->kind() == Kind::StandardOutput);
}

void StudyFiles::open(cli::Interrupts* interrupts) {
    try {
        if (csvTarget_) {
            csv_ = std::make_unique<cli::CommandFile>(*csvTarget_, out_, interrupts);
            csv_->write(csvHeader(quality_));
        }
        if (svgTarget_) {
            svg_ = std::make_unique<cli::CommandFile>(*svgTarget_, out_, interrupts);
        }
    } catch (const cli::OpenAbandoned&) {
        // Both files are dropped together: the CSV may already be open with its header written
        // when the wait for the picture is given up.
        abandoned_ = true;
        csv_.reset();
        svg_.reset();
    }
}

bool StudyFiles::add(const RunRecord& record) {
    // Without a CSV, or after an abandoned opening, this returns true, so a study that only draws
    // a picture keeps running. After a fault it returns false without writing, which keeps the
    // first exception as the one reported.
    if (!csv_ || fault_ || abandoned_) {
        return !fault_;
    }
    try {
        csv_->write(csvRows(record));
    } catch (...) {
        fault_ = std::current_exception();
    }
    return !fault_;
}

StudyFiles::Committed StudyFiles::commit(const StudyStatistics& statistics,
                                         const StudyOutcome& outcome) {
    // Thrown before the picture is drawn or either file committed, so a CSV with missing rows
    // never replaces an older one.
    if (fault_) {
        std::rethrow_exception(fault_);
    }
    Committed committed;
    if (abandoned_) {
        return committed;
    }
    // Drawn while both files are still uncommitted: a failure here leaves the CSV uncommitted too.
    if (svg_) {
        svg_->write(learningCurveSvg(statistics, runsOf(outcome), outcome.interrupted));
    }
    // An interrupt that comes after the last run does not make the study partial: 100 of 100 runs
    // replace the old file as usual, 40 of 100 do not.
    const bool partial = outcome.interrupted && outcome.completed < outcome.plan.runs;
    // Commits one file, a partial study beside a file that was there, and returns how a
    // message names what was written, or nothing.
    const auto commitFile = [&](cli::CommandFile& file) -> std::string {
        // Only a target that would replace an existing file needs protection; a partial study goes
        // straight to any other kind.
        if (!partial || file.kind() != Kind::Replaced) {
            file.commit();
            return file.name();
        }
        const std::string kept = file.name();
        if (outcome.completed == 0) {
            file.discard();
            committed.notes.push_back(kept + " is kept: no run was completed.");
            return {};
        }
        const std::string beside = file.commitBeside("partial");
        committed.notes.push_back(kept + " is kept; the " + cli::countOf(outcome.completed, "run") +
                                  " completed are in " + beside + ".");
        return beside;
    };
    // A file on standard output is not named: its reader has it.
    const auto tell = [&](const cli::CommandFile& file, const std::string& name, const char* what) {
        // The name is empty when the file was discarded, and then its note alone tells the
        // outcome.
        if (!name.empty() && file.kind() != Kind::StandardOutput) {
            committed.written.push_back(std::string("Wrote ") + what + " into " + name + ".");
        }
    };
    // Lives until the function returns, and so covers both commits.
    const cli::Interrupts::Held held;
    const std::string written = csv_ ? commitFile(*csv_) : std::string();
    if (csv_) {
        tell(*csv_, written, "the CSV");
    }
    if (svg_) {
        try {
            tell(*svg_, commitFile(*svg_), "the picture");
        } catch (const cli::FileError& error) {
            // Empty when no CSV was asked for or it was discarded: nothing has been written, so
            // the error can go out as it is. Otherwise it is returned, so that the summary can
            // still report the CSV.
            if (written.empty()) {
                throw;
            }
            committed.lateFault = cli::FileError("wrote " + written + ", but " + error.what());
        }
    }
    return committed;
}

std::string outcomeText(const StudyStatistics& statistics, const StudyOutcome& outcome,
                        const StudyFiles::Committed& committed, std::string_view lead) {
    // A time of zero gives a rate of 0 instead of a division by zero; 100 runs in 8 s give 12.5.
    const double rate = outcome.seconds > 0.0 ? outcome.completed / outcome.seconds : 0.0;
    const std::string closing =
        cli::format("%.2f s on %s, %.1f runs per second\n", outcome.seconds,
                    cli::countOf(outcome.plan.jobs, "thread").c_str(), rate);
    std::string text;
    if (outcome.interrupted) {
        text = cli::format("Interrupted after %" PRIu32 " of %" PRIu32 " runs.\n",
                           outcome.completed, outcome.plan.runs);
    }
    for (const std::string& note : committed.notes) {
        text += cli::wrap(note);
    }
    text += summaryText(statistics, runsOf(outcome), lead, closing);
    for (const std::string& line : committed.written) {
        text += cli::wrap(line);
    }
    return text;
}

}  // namespace ttt::study
