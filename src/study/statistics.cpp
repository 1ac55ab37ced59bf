/*
 * Folds runs into one count per possible value for each block, from which spreads and means are
 * worked out on demand without keeping the runs. Each call of add() puts one run into every
 * block's counts, so the counts of a block sum to runs_, and that serves as n throughout. The
 * spreads, means and shares need at least one run first.
 */
#include "study/statistics.h"

#include <cassert>
#include <span>

namespace ttt::study {

namespace {

// The value of nearest rank `rank` (1 = the smallest) among the counted values.
int valueAtRank(std::span<const std::uint64_t> counts, std::uint64_t rank) {
    std::uint64_t below = 0;
    for (int value = 0; value < static_cast<int>(counts.size()); ++value) {
        // The running sum is the highest rank that this value covers. With counts 2, 0, 3 the sums
        // are 2, 2, 5, so rank 2 gives value 0 and rank 3 gives value 2.
        below += counts[value];
        if (below >= rank) {
            return value;
        }
    }
    assert(false && "the rank lies beyond the counted values");
    // Where assertions are off, a rank too high gives the largest value there is.
    return static_cast<int>(counts.size()) - 1;
}

// The q-quantile of n counted values, q = numerator / denominator. n must be positive.
int quantile(std::span<const std::uint64_t> counts, std::uint64_t n, std::uint64_t numerator,
             std::uint64_t denominator) {
    assert(n > 0);
    // Rounds q x n up in whole numbers, free of floating-point error: a tenth of 25 runs is (25 +
    // 9) / 10 = 3, the third smallest.
    const std::uint64_t rank = (numerator * n + denominator - 1) / denominator;
    // A quantile of 0 gives rank 0, which is raised to 1, the smallest value.
    return valueAtRank(counts, rank < 1 ? 1 : rank);
}

Spread spreadOf(std::span<const std::uint64_t> counts, std::uint64_t n) {
    return Spread{.min = quantile(counts, n, 0, 1),
                  .p10 = quantile(counts, n, 1, 10),
                  .p25 = quantile(counts, n, 1, 4),
                  .median = quantile(counts, n, 1, 2),
                  .p75 = quantile(counts, n, 3, 4),
                  .p90 = quantile(counts, n, 9, 10),
                  .max = quantile(counts, n, 1, 1)};
}

// The mean of n counted values, each value its index. n must be positive.
double meanOf(std::span<const std::uint64_t> counts, std::uint64_t n) {
    assert(n > 0);
    std::uint64_t sum = 0;
    for (std::size_t value = 0; value < counts.size(); ++value) {
        // Counts 1, 0, 3 sum to 0 + 0 + 2 x 3 = 6, a mean of 1.5 over 4 runs.
        sum += value * counts[value];
    }
    return static_cast<double>(sum) / static_cast<double>(n);
}

}  // namespace

// Shares of a random opponent's wins in tenths of a percent, 0 to 1000.
constexpr std::size_t Tenths = 1001;

StudyStatistics::StudyStatistics(std::int32_t blocks, bool quality)
    : perBlock_(static_cast<std::size_t>(blocks)), quality_(quality) {
    if (quality_) {
        // Without quality these vectors stay empty, so the functions that read them assert
        // quality_ first.
        for (Block& block : perBlock_) {
            block.randomLoss.assign(Tenths, 0);
        }
    }
}

void StudyStatistics::add(const RunRecord& record) {
    assert(record.blocks.size() == perBlock_.size());
    for (std::size_t b = 0; b < perBlock_.size(); ++b) {
        const BlockReport& report = record.blocks[b];
        Block& block = perBlock_[b];
        block.games = report.totalGames;
        // The percentage is the index itself, unchecked here, so it must lie within 0 to 100.
        ++block.percents[report.percentNotLost];
        block.losses += static_cast<std::uint64_t>(report.blockLosses);
        // The comparison adds 1 for a block without losses and 0 otherwise.
        block.lossFree += report.blockLosses == 0;
        if (quality_) {
            assert(record.quality.size() == perBlock_.size());
            ++block.randomLoss[static_cast<std::size_t>(record.quality[b].randomLoss)];
            block.neverBeaten += record.quality[b].beatenIn == 0;
        }
    }
    ++runs_;
    // The last block's running percentage is the run's final one; the record needs at least one
    // block.
    const RunMark mark{.second = record.second, .percent = record.blocks.back().percentNotLost};
    // Runs come in start-second order, so only a strictly lower or higher figure moves a
    // mark, and the earliest of equals keeps it.
    if (!worst_ || mark.percent < worst_->percent) {
        worst_ = mark;
    }
    if (!best_ || mark.percent > best_->percent) {
        best_ = mark;
    }
}

Spread StudyStatistics::spread(std::int32_t block) const {
    return spreadOf(perBlock_[block].percents, runs_);
}

double StudyStatistics::meanPercent(std::int32_t block) const {
    return meanOf(perBlock_[static_cast<std::size_t>(block)].percents, runs_);
}

double StudyStatistics::meanRandomLoss(std::int32_t block) const {
    assert(quality_);
    return meanOf(perBlock_[static_cast<std::size_t>(block)].randomLoss, runs_);
}

double StudyStatistics::meanLosses(std::int32_t block) const {
    return static_cast<double>(perBlock_[block].losses) / static_cast<double>(runs_);
}

double StudyStatistics::lossFreeShare(std::int32_t block) const {
    return static_cast<double>(perBlock_[block].lossFree) / static_cast<double>(runs_);
}

// The results are in tenths, so 125 stands for 12.5 percent.
Spread StudyStatistics::randomLossSpread(std::int32_t block) const {
    assert(quality_);
    return spreadOf(perBlock_[static_cast<std::size_t>(block)].randomLoss, runs_);
}

double StudyStatistics::neverBeatenShare(std::int32_t block) const {
    return static_cast<double>(perBlock_[static_cast<std::size_t>(block)].neverBeaten) /
           static_cast<double>(runs_);
}

}  // namespace ttt::study
