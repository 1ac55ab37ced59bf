#include "study/study_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/lab_fixtures.h"

namespace ttt::study {
namespace {

using support::handMadeRun;
using support::readFile;
using support::TempDir;

namespace fs = std::filesystem;

// The files that a study of five runs leaves, by how it ended: a file that was there is
// replaced only by a complete study, and a study stopped before its last run puts what it
// completed beside it, or nothing when it completed none; a new file gets what there is.
TEST(StudyFiles, AStoppedStudyReplacesNoFileThatWasThere) {
    struct Case {
        const char* what;
        bool existed;
        std::uint32_t completed;
        bool interrupted;
        std::vector<std::string> files;  // in the folder afterwards
        std::string note;                // "" for none; CSV stands for the file's path
        std::size_t lines;               // of the CSV written, wherever it went
    };
    const Case cases[] = {
        {"complete, replacing", true, 5, false, {"c.csv"}, "", 11},
        {"stopped after the last run", true, 5, true, {"c.csv"}, "", 11},
        {"stopped after two runs",
         true,
         2,
         true,
         {"c.csv", "c.partial.csv"},
         "'CSV.csv' is kept; the 2 runs completed are in 'CSV.partial.csv'.",
         5},
        {"stopped before any run",
         true,
         0,
         true,
         {"c.csv"},
         "'CSV.csv' is kept: no run was completed.",
         0},
        {"stopped after two runs, a new file", false, 2, true, {"c.csv"}, "", 5},
        {"stopped before any run, a new file", false, 0, true, {"c.csv"}, "", 1},
    };
    for (const Case& c : cases) {
        const TempDir folder;
        const std::string csv = (folder.path() / "c.csv").string();
        if (c.existed) {
            std::ofstream(csv) << "old\n";
        }
        std::ostringstream out;
        StudyRequest request;
        request.csvPath = csv;
        StudyFiles files(request, out, -1);
        std::atomic<bool> stop{false};
        {
            cli::Interrupts interrupts(stop);
            files.open(&interrupts);
            const StudyPlan plan{.first = 7, .runs = 5, .blocks = 2, .jobs = 1};
            StudyStatistics statistics(2);
            for (std::uint32_t run = 0; run < c.completed; ++run) {
                statistics.add(handMadeRun(7 + run, {1, 2}));
                ASSERT_TRUE(files.add(handMadeRun(7 + run, {1, 2})));
            }
            const StudyOutcome outcome{
                .plan = plan, .completed = c.completed, .interrupted = c.interrupted, .seconds = 1};
            const StudyFiles::Committed committed = files.commit(statistics, outcome);
            std::string note = c.note;
            for (std::size_t at; (at = note.find("CSV")) != std::string::npos;) {
                note.replace(at, 3, (folder.path() / "c").string());
            }
            EXPECT_EQ(committed.notes.empty() ? "" : committed.notes.front(), note) << c.what;
        }
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.files) << c.what;
        const std::string written = readFile(folder.path() / c.files.back());
        if (c.lines == 0) {
            EXPECT_EQ(readFile(csv), "old\n") << c.what;
        } else {
            EXPECT_EQ(static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n')),
                      c.lines)
                << c.what;
        }
        if (c.existed && c.files.size() > 1) {
            EXPECT_EQ(readFile(csv), "old\n") << c.what;
        }
    }
}

}  // namespace
}  // namespace ttt::study
