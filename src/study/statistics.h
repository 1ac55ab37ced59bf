#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "study/study.h"

namespace ttt::study {

// The percentage not lost is a whole number from 0 to 100, so the percentages of any
// number of runs are kept as a count per value.
using PercentCounts = std::array<std::uint64_t, 101>;

// The spread of the running percentage across the runs after one block: each quantile by
// nearest rank, the q-quantile of n values being the ceil(q x n)-th smallest, at least the
// first.
struct Spread {
    int min = 0;
    int p10 = 0;
    int p25 = 0;
    int median = 0;
    int p75 = 0;
    int p90 = 0;
    int max = 0;
};

// A run named by its start second and its final percentage.
struct RunMark {
    std::uint32_t second = 0;
    int percent = 0;
};

// What a study has seen so far, folded run by run in start-second order; its size does not
// grow with the number of runs.
class StudyStatistics {
public:
    // With `quality`, the runs' records hold the quality figures of every block too.
    explicit StudyStatistics(std::int32_t blocks, bool quality = false);

    void add(const RunRecord& record);

    std::int32_t blocks() const { return static_cast<std::int32_t>(perBlock_.size()); }
    std::uint64_t runs() const { return runs_; }

    // Of block b (0 for the first): the test games played by its close, the spread of the
    // running percentage, the mean of the block's own losses, and the share of runs that
    // lost no game in it (0 to 1). The study must have a run.
    std::int32_t games(std::int32_t block) const { return perBlock_[block].games; }
    Spread spread(std::int32_t block) const;
    double meanPercent(std::int32_t block) const;
    double meanLosses(std::int32_t block) const;
    double lossFreeShare(std::int32_t block) const;

    // Whether the runs' quality figures are kept; and then, of block b, the spread of the
    // share of games that a random opponent wins, in tenths of a percent, and the share of
    // runs that no opponent can beat (0 to 1).
    bool quality() const { return quality_; }
    Spread randomLossSpread(std::int32_t block) const;
    double meanRandomLoss(std::int32_t block) const;  // in tenths of a percent
    double neverBeatenShare(std::int32_t block) const;

    // The final percentage of every run.
    const PercentCounts& finalCounts() const { return perBlock_.back().percents; }

    // The runs with the lowest and the highest final percentage; among equals the earliest
    // start second. None before the first run.
    std::optional<RunMark> worst() const { return worst_; }
    std::optional<RunMark> best() const { return best_; }

private:
    struct Block {
        std::int32_t games = 0;
        PercentCounts percents{};
        std::uint64_t losses = 0;
        std::uint64_t lossFree = 0;
        std::vector<std::uint64_t> randomLoss;  // runs by the tenths of their random_loss
        std::uint64_t neverBeaten = 0;
    };
    std::vector<Block> perBlock_;
    bool quality_ = false;
    std::uint64_t runs_ = 0;
    std::optional<RunMark> worst_;
    std::optional<RunMark> best_;
};

}  // namespace ttt::study
