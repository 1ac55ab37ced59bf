#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_file.h"
#include "cli/interrupt.h"
#include "cli/output_file.h"
#include "study/report.h"
#include "study/statistics.h"
#include "study/study.h"

namespace ttt::study {

// The files that a study writes, its CSV and its picture, from the checks of their targets
// before the first run to their commit after the last. Each goes to standard output ("-"),
// through `out`, or to a file that appears whole when it is committed.
class StudyFiles {
public:
    // Resolves and checks the targets of the request's paths before any work: a missing
    // folder, a file that may not be written or replaced (FileError); one file for both, or
    // a file that standard output, open as `outDescriptor` (or -1), goes to already
    // (UsageError).
    StudyFiles(const StudyRequest& request, std::ostream& out, int outDescriptor);
    ~StudyFiles();
    StudyFiles(const StudyFiles&) = delete;
    StudyFiles& operator=(const StudyFiles&) = delete;

    // Whether a file goes to standard output, so that the summary must go elsewhere.
    bool toStandardOutput() const;

    // Opens the files, their temporary files made known to `interrupts` (if any: see
    // CommandFile), and writes the CSV's header. Opening a file in place may wait (a pipe
    // without a reader), until the first Ctrl-C: then the files are given up, and the study
    // that follows, stopped before it began, writes none of them. Throws FileError or
    // StandardOutputFailed.
    void open(cli::Interrupts* interrupts);

    // Writes the rows of a run. A failed write is kept and later ones are dropped: returns
    // whether the files are still sound, so that the study stops at the first fault.
    bool add(const RunRecord& record);

    // What a commit did, for the summary to tell: notes on files that were kept, the files
    // written, a line each ("Wrote the CSV into 'c.csv'."), and a fault to report after it.
    struct Committed {
        std::vector<std::string> notes;
        std::vector<std::string> written;
        std::optional<cli::FileError> lateFault;
    };

    // Draws the picture and commits the files, the CSV first, with the signals held
    // between the two, so that a signal leaves both old or both new. A study stopped
    // before its last run does not replace a file that existed: what it completed goes
    // beside it, "keep.csv" into "keep.partial.csv", or nothing when no run was completed,
    // and a note says so. Throws the fault that add met, or a FileError or
    // StandardOutputFailed of this commit when nothing was written. A picture that fails
    // after the CSV was written leaves the CSV, and comes back as the late fault: "wrote
    // 'c.csv', but ...".
    Committed commit(const StudyStatistics& statistics, const StudyOutcome& outcome);

private:
    std::ostream& out_;
    std::optional<cli::OutputTarget> csvTarget_;
    std::optional<cli::OutputTarget> svgTarget_;
    std::unique_ptr<cli::CommandFile> csv_;
    std::unique_ptr<cli::CommandFile> svg_;
    bool quality_;              // whether the rows hold the quality figures
    std::exception_ptr fault_;  // the first write that failed
    bool abandoned_ = false;    // a Ctrl-C ended the wait to open a file
};

// What a study says at its end, after its files are committed: that it was interrupted, if
// it was, the notes of the commit, the summary of its runs led by `lead` and closed by its
// time and rate, and the files written.
std::string outcomeText(const StudyStatistics& statistics, const StudyOutcome& outcome,
                        const StudyFiles::Committed& committed, std::string_view lead);

}  // namespace ttt::study
