#pragma once

#include <cstdint>
#include <string>

#include "lab/statistics.h"
#include "lab/study.h"

namespace ttt::lab {

// How a study went: what was asked, how many runs were completed, and how long it took.
struct StudyOutcome {
    StudyPlan plan;
    std::uint32_t completed = 0;  // the plan's first runs
    bool interrupted = false;
    double seconds = 0.0;  // wall time
};

// "1 run", "2 runs": a count and its noun.
std::string countOf(std::uint64_t count, const std::string& noun);

// A start second as a UTC date and time: "2026-01-01 00:00:00".
std::string utcTime(std::uint32_t second);

// The summary that a person reads in a terminal: what was run, a row per block with the
// spread of the running percentage not lost, the block's mean losses and the share of
// runs that lost none, a histogram of the final percentage, the worst and the best run,
// and the time taken. An interrupted study says so first.
std::string summaryText(const StudyStatistics& statistics, const StudyOutcome& outcome);

// The CSV header line, and one line per block of a run.
std::string csvHeader();
std::string csvRows(const RunRecord& record);

}  // namespace ttt::lab
