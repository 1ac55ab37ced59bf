#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/settings.h"
#include "study/statistics.h"
#include "study/study.h"

namespace ttt::study {

// The runs that a summary or a picture is about: how many, of how many test blocks each,
// and their start seconds, from first to last in `ranges` stretches of consecutive seconds,
// and the settings they trained under.
struct RunsStudied {
    std::uint64_t runs = 0;
    std::int32_t blocks = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint64_t ranges = 1;
    TrainingSettings settings{};
};

// The runs of a study's outcome: its plan's first completed runs.
RunsStudied runsOf(const StudyOutcome& outcome);

// What was run, in the words of both the summary and the picture: the runs ("321 runs of
// 10 test blocks", and "in 3 ranges" when their seconds have gaps), their start seconds
// ("start seconds 1767225600 to 1767225920") and their times ("(2026-01-01 00:00:00 to
// 00:05:20 UTC)", where the last time keeps its date only if it differs from the first's),
// and the settings that are not the program's ("trained with opponent random"; empty for
// none).
struct RunsDescription {
    std::string runs;
    std::string seconds;
    std::string times;
    std::string settings{};
};
RunsDescription describeRuns(const RunsStudied& runs);

// The summary that a person reads in a terminal: `lead` and what was run, then a row per
// block with the spread of the running percentage not lost, the block's mean losses and
// the share of runs that lost none, a histogram of the final percentage, the worst and the
// best run, and `closing`, its last line. Without runs it says so, and closes. Every line
// fits the lab's line width.
std::string summaryText(const StudyStatistics& statistics, const RunsStudied& runs,
                        std::string_view lead, std::string_view closing);

// The closing line of what was read from studies' files: "1,200 rows read from 3 files".
std::string rowsRead(std::uint64_t rows, std::size_t files);

}  // namespace ttt::study
