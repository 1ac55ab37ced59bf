// The training encodes the positions it moves from many at a time; these runs hold it to
// the run that encodes every move as it is made, block report for block report and bit for
// bit in the statistics.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/learner.h"
#include "driver/program.h"
#include "driver/training.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

struct Reports final : RunObserver {
    void blockClosed(const BlockReport& report) override { blocks.push_back(report); }
    std::vector<BlockReport> blocks;
};

template <typename T>
bool sameBits(const T* a, const T* b, std::size_t n) {
    return std::memcmp(a, b, n * sizeof(T)) == 0;
}

// Whether two learners hold the same statistics, traces and pool values, bit for bit. The
// traces are those of the game in progress; between a game's end and the next game's start
// the one encoding per move keeps those of the ended game, which nothing reads, and the
// batch none.
::testing::AssertionResult sameLearning(const Learner& a, const Learner& b) {
    for (std::size_t t = 0; t < CellCount; ++t) {
        const CellTable& x = *a.cellTables[t];
        const CellTable& y = *b.cellTables[t];
        const std::size_t n = x.size;
        if (n != y.size || x.sumBoth != y.sumBoth || x.countBoth != y.countBoth ||
            !sameBits(x.meanTrue.get(), y.meanTrue.get(), n) ||
            !sameBits(x.sumTrue.get(), y.sumTrue.get(), n) ||
            !sameBits(x.countTrue.get(), y.countTrue.get(), n) ||
            !sameBits(x.meanFalse.get(), y.meanFalse.get(), n)) {
            return ::testing::AssertionFailure() << "the statistics of table " << t << " differ";
        }
        if (a.gameOver) {
            continue;
        }
        if (x.traced != y.traced ||
            (x.traced && !sameBits(x.tracedValue.get(), y.tracedValue.get(), n))) {
            return ::testing::AssertionFailure() << "the traces of table " << t << " differ";
        }
    }
    if (!std::equal(a.pool.values().begin(), a.pool.values().end(), b.pool.values().begin(),
                    b.pool.values().end())) {
        return ::testing::AssertionFailure() << "the pool's values differ";
    }
    return ::testing::AssertionSuccess();
}

// The builds with assertions (and sanitizers) run a tenth of the start seconds.
#if defined(NDEBUG)
constexpr std::uint32_t SecondsShare = 1;
#else
constexpr std::uint32_t SecondsShare = 10;
#endif

struct Setting {
    const char* what;
    TrainingSettings settings;
    std::uint32_t seconds;  // how many start seconds, from 1767225600
    std::int32_t blocks;
};

// Whole runs of a few hundred start seconds under every setting that changes how the
// training draws or how long its stretches are: the opponents, the pool's size (a tiny one,
// whose rows end part way through a word), and the interval (a long one fills the batch
// several times a stretch; the shortest leaves little training between blocks).
TEST(BatchedTraining, GivesTheRunOfOneEncodingPerMove) {
    const Setting settings[] = {
        {"the program's", ProgramSettings, 100, RunTestBlocks},
        {"random", {.opponent = {.randomPercent = 100}}, 25, RunTestBlocks},
        {"mixed:30", {.opponent = {.randomPercent = 30}}, 25, RunTestBlocks},
        {"1 attempt", {.attempts = 1}, 15, RunTestBlocks},
        {"37 attempts", {.attempts = 37}, 15, RunTestBlocks},
        {"interval 60", {.interval = 60}, 15, RunTestBlocks},
        {"interval 1000", {.interval = 1000}, 3, 3},
        {"30 blocks", ProgramSettings, 2, 30},
    };
    for (const Setting& s : settings) {
        const std::uint32_t seconds = std::max<std::uint32_t>(1, s.seconds / SecondsShare);
        for (std::uint32_t second = 1767225600; second < 1767225600 + seconds; ++second) {
            Reports batchedReports;
            Reports plainReports;
            Learner batched(frozenClock(second), &batchedReports, s.settings);
            Learner plain(frozenClock(second), &plainReports, s.settings);
            plain.batchTraining = false;
            trainUntilFinished(batched, s.blocks);
            trainUntilFinished(plain, s.blocks);
            ASSERT_EQ(batchedReports.blocks, plainReports.blocks) << s.what << ", " << second;
            ASSERT_TRUE(sameLearning(batched, plain)) << s.what << ", " << second;
        }
    }
}

// A run stopped part way and settled holds what the plain run holds at the same cycle: the
// games that wait are learned, and the one in progress is traced as far as it goes, in a
// training game or in a test block's (which a stop inside a block leaves). The run then goes
// on as if nothing had happened.
TEST(BatchedTraining, SettledPartWayHoldsWhatThePlainRunHolds) {
    for (const std::uint32_t second : {1767225600u, 1767225601u, 1767225702u}) {
        Learner batched(frozenClock(second), nullptr, {.opponent = {.randomPercent = 50}});
        Learner plain(frozenClock(second), nullptr, batched.settings);
        plain.batchTraining = false;
        while (!plain.finished) {
            trainCycle(batched, 4, false);
            trainCycle(plain, 4, false);
            if (plain.cycle % 7 == 0 || plain.cycle % 120 == 1) {
                settleLearning(batched);
                ASSERT_TRUE(sameLearning(batched, plain)) << second << ", cycle " << plain.cycle;
            }
        }
        EXPECT_TRUE(batched.finished);
        EXPECT_TRUE(sameLearning(batched, plain)) << second;
    }
}

}  // namespace
}  // namespace ttt
