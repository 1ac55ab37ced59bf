#include "study/study.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "study/csv.h"
#include "study/report.h"
#include "support/fixtures.h"
#include "support/screen.h"

namespace ttt::study {
namespace {

using support::splitWrites;
using support::Write;

// What the program's own output shows of a run, recounted from its bytes alone: the pool
// size of the start-up line, each score report, and the counter shown in the cycle that
// wrote the report, plus one. The total losses are the sum of the blocks' losses.
RunRecord recount(std::uint32_t second) {
    const std::vector<Write> writes = splitWrites(support::runProgramAt(second).out);

    RunRecord record{.second = second, .subjects = 0, .blocks = {}, .quality = {}};
    const std::string startUp = writes.front().text;
    const std::string poolLine = "Number of subjects ";
    record.subjects = static_cast<std::uint32_t>(
        std::stoul(startUp.substr(startUp.find(poolLine) + poolLine.size())));
    int shownCycle = -1;
    std::int32_t totalLosses = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const Write& write = writes[i];
        if (write.column == 1 && write.row == 8) {
            shownCycle = std::stoi(write.text.substr(std::string("Cycle : ").size()));
        }
        if (write.column == 32 && write.row == 9 && write.text == "  ") {
            // Blanks, the block's losses, "Score in G games: ", blanks, "P %".
            const std::int32_t losses = std::stoi(writes[i + 1].text);
            totalLosses += losses;
            const std::string games = writes[i + 2].text.substr(std::string("Score in ").size());
            record.blocks.push_back({.blockLosses = losses,
                                     .totalLosses = totalLosses,
                                     .totalGames = std::stoi(games),
                                     .percentNotLost = std::stoi(writes[i + 4].text),
                                     .cycles = shownCycle + 1});
        }
    }
    return record;
}

// The records of a study's runs as they are handed on.
std::vector<RunRecord> recordsOf(const StudyPlan& plan) {
    std::atomic<bool> stop{false};
    std::vector<RunRecord> records;
    runStudy(
        plan, stop, [&](const RunRecord& record) { records.push_back(record); },
        [](std::uint32_t) {});
    return records;
}

RunRecord recordRun(std::uint32_t second, std::int32_t blocks) {
    const std::vector<RunRecord> records =
        recordsOf({.first = second, .runs = 1, .blocks = blocks, .jobs = 1});
    EXPECT_EQ(records.size(), 1u);
    return records.at(0);
}

TEST(Study, ARunRecordsWhatTheProgramShowsForItsSecond) {
    for (const std::uint32_t second : {0u, 1262304000u, 1767225600u, 4294967295u}) {
        const RunRecord expected = recount(second);
        ASSERT_EQ(expected.blocks.size(), 10u) << second;
        const RunRecord whole = recordRun(second, 10);
        EXPECT_EQ(whole.second, second);
        EXPECT_EQ(whole.subjects, expected.subjects) << second;
        EXPECT_EQ(whole.blocks, expected.blocks) << second;
        // A shorter limit makes the same run up to its last block.
        const RunRecord shorter = recordRun(second, 3);
        EXPECT_EQ(shorter.blocks,
                  std::vector<BlockReport>(expected.blocks.begin(), expected.blocks.begin() + 3))
            << second;
    }
}

// The CSV of a study of `runs` runs of one block each, from 1767225600, on `jobs` threads;
// with `stopAfter`, the study is asked to stop once that many records are in.
std::string csvOf(unsigned jobs, std::uint32_t runs, std::uint32_t stopAfter = 0) {
    const StudyPlan plan{.first = 1767225600, .runs = runs, .blocks = 1, .jobs = jobs};
    std::atomic<bool> stop{false};
    std::string csv = csvHeader();
    std::uint32_t seen = 0;
    const std::uint32_t handedOn = runStudy(
        plan, stop,
        [&](const RunRecord& record) {
            csv += csvRows(record);
            if (++seen == stopAfter) {
                stop = true;
            }
        },
        [](std::uint32_t) {});
    EXPECT_EQ(handedOn, seen);
    return csv;
}

std::size_t rowsOf(const std::string& csv) {
    return static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')) - 1;
}

TEST(Study, TheCsvIsTheSameOnOneThreadAndOnFour) {
    const std::string one = csvOf(1, 9);
    EXPECT_EQ(csvOf(4, 9), one);
    EXPECT_EQ(rowsOf(one), 9u);
    EXPECT_EQ(one.substr(csvHeader().size(), 11), "1767225600,");
    EXPECT_NE(one.find("\n1767225608,"), std::string::npos);
}

// A consumer that is slow (a file into a pipe whose reader waits) fills the window of
// finished runs, and the threads wait for it: every run still arrives, once and in order.
TEST(Study, ASlowConsumerStillGetsEveryRunInOrder) {
    const StudyPlan plan{.first = 1767225600, .runs = 30, .blocks = 1, .jobs = 3};
    std::atomic<bool> stop{false};
    std::vector<std::uint32_t> seconds;
    runStudy(
        plan, stop,
        [&](const RunRecord& record) {
            std::this_thread::sleep_for(std::chrono::milliseconds(record.second % 3 == 0 ? 20 : 0));
            seconds.push_back(record.second);
        },
        [](std::uint32_t) {});
    std::vector<std::uint32_t> expected(30);
    std::iota(expected.begin(), expected.end(), plan.first);
    EXPECT_EQ(seconds, expected);
}

// The consumer holds the first run for a second, in which the threads finish every run
// that the window lets them begin, and far more if it let them: a thread that began a run
// whose slot still held a finished run waiting for its turn would overwrite that run.
TEST(Study, AConsumerHoldingTheFirstRunLosesNoRunToAThreadAhead) {
    const StudyPlan plan{.first = 1767225600, .runs = 24, .blocks = 1, .jobs = 2};
    std::atomic<bool> stop{false};
    std::vector<std::uint32_t> seconds;
    runStudy(
        plan, stop,
        [&](const RunRecord& record) {
            if (seconds.empty()) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            seconds.push_back(record.second);
        },
        [](std::uint32_t) {});
    std::vector<std::uint32_t> expected(plan.runs);
    std::iota(expected.begin(), expected.end(), plan.first);
    EXPECT_EQ(seconds, expected);
}

// A run may begin only while fewer than four runs per thread stand finished before their
// turn, so a stop after two records leaves at most 2 + 4 x jobs runs begun: fewer than 20.
TEST(Study, AStopLetsTheRunsInFlightFinishAndHandsOnAPrefix) {
    const std::string whole = csvOf(1, 20);
    for (const unsigned jobs : {1u, 3u}) {
        const std::string stopped = csvOf(jobs, 20, 2);
        EXPECT_GE(rowsOf(stopped), 2u) << jobs;
        EXPECT_LE(rowsOf(stopped), 2u + 4 * jobs) << jobs;
        EXPECT_EQ(whole.substr(0, stopped.size()), stopped) << "the first runs, no gap";
    }
    std::atomic<bool> stop{true};
    const StudyPlan plan{.first = 5, .runs = 4, .blocks = 1, .jobs = 2};
    EXPECT_EQ(runStudy(
                  plan, stop, [](const RunRecord&) {}, [](std::uint32_t) {}),
              0u);
}

// However many jobs a study is given, the runs in flight stay within the memory budget, and
// the estimate of a run covers what one takes.
TEST(Study, RunsInFlightStayWithinTheMemoryBudget) {
    for (const bool quality : {false, true}) {
        for (const std::int32_t attempts : {1, GenerationAttempts, MostAttempts}) {
            StudyRequest request;
            request.runs = 100'000;
            request.first = 7;
            request.jobs = 1024;
            request.quality = quality;
            request.settings.attempts = attempts;
            const StudyPlan plan = planStudy(request, 0, 16);
            const std::uint64_t each = runMemory(request.settings, quality);
            EXPECT_LE(plan.jobs * each, StudyMemoryBudget) << attempts << " " << quality;
            if (plan.jobs < 1024) {
                EXPECT_GT((plan.jobs + 1) * each, StudyMemoryBudget) << "no fewer than fit";
            }
        }
    }
    // A run's pool and tables: at least four floats and a byte per record in nine tables.
    const std::uint64_t subjects = poolCapacity(MostAttempts);
    EXPECT_GE(runMemory({.attempts = MostAttempts}, false), subjects * 9 * 17);
    EXPECT_GE(runMemory({.attempts = MostAttempts}, true),
              runMemory({.attempts = MostAttempts}, false) + subjects * 4520 / 8);
}

}  // namespace
}  // namespace ttt::study
