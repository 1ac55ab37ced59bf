#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/settings.h"
#include "study/coverage.h"
#include "study/statistics.h"
#include "study/t_test.h"

namespace ttt::study {

// One group of runs: what it is, their statistics per block, and per run what the test at
// the last block needs, in start-second order.
struct ComparedGroup {
    struct Final {
        std::uint32_t second = 0;
        std::int32_t percent = 0;     // not lost, the running figure at the last block
        std::int32_t randomLoss = 0;  // in tenths of a percent, in a study of quality
    };
    std::string label;  // "random.csv, opponent random" or "opponent random"
    TrainingSettings settings;
    std::string place;  // where its first run stands: "random.csv:2"
    StudyStatistics statistics;
    std::vector<Final> finals;
};

// The groups of the runs of several files, in the order their first runs were read.
struct Comparison {
    std::int32_t blocks = 0;
    bool quality = false;  // every file holds the quality figures
    std::vector<ComparedGroup> groups;
    std::uint64_t rows = 0;
    Completeness completeness;  // of the studies whose runs were read
};

// The most groups that one comparison shows, numbered 1 to 26.
inline constexpr std::size_t MostGroups = 26;

// A group's name, its number: "1" for the first. Not a letter, which A and C, the marks,
// would make ambiguous.
inline std::string groupName(std::size_t g) {
    return std::to_string(g + 1);
}

// Reads the files, "-" for standard input (once), every row checked as summarize checks it,
// into groups: with no setting `by`, by file and settings, each study's runs of one setting
// a group, so that a file compared with itself is two equal groups; or by the value of the
// setting `by` across all the files, their other settings the same within a group. Every
// run must have the blocks of the first, every file the quality figures or none, and there
// must be two groups at least, none holding a start second twice. Throws CsvFault.
Comparison readComparison(const std::vector<std::string>& paths, const Setting* by);

// The difference of group g from group 0 at the last block, in the percentage not lost
// (or, with `randomLoss`, in the percentage of games that a random opponent wins): paired
// when both groups hold the same start seconds, unpaired otherwise. None when a group has
// fewer than two runs.
std::optional<MeanDifference> lastBlockDifference(const Comparison& comparison, std::size_t g,
                                                  bool randomLoss);

// The comparison as a person reads it: the groups, per block each group's median and mean
// and the difference of its mean from the first group's, and at the last block each
// group's difference from the first with its interval and test. Every line fits the lab's
// line width; `closing` ends it.
std::string comparisonText(const Comparison& comparison, const std::string& closing);

}  // namespace ttt::study
