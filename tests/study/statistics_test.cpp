#include "study/statistics.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/lab_fixtures.h"

namespace ttt::study {
namespace {

using support::handMadeRun;

// Statistics of one-block runs whose final percentages are `percents`.
StudyStatistics ofPercents(const std::vector<int>& percents) {
    StudyStatistics statistics(1);
    for (std::size_t run = 0; run < percents.size(); ++run) {
        RunRecord record = handMadeRun(static_cast<std::uint32_t>(run), {0});
        record.blocks[0].percentNotLost = percents[run];
        statistics.add(record);
    }
    return statistics;
}

// Nearest rank: the q-quantile of n values is the ceil(q n)-th smallest, at least the
// first. Worked by hand for the values below.
TEST(Quantiles, TakeTheNearestRank) {
    struct Case {
        std::vector<int> values;
        std::vector<int> spread;  // min, 10th, 25th, median, 75th, 90th, max
    };
    const Case cases[] = {
        // n = 1: every rank is the first.
        {{42}, {42, 42, 42, 42, 42, 42, 42}},
        // n = 4: ranks 1, 1, 1, 2, 3, 4, 4.
        {{90, 10, 50, 30}, {10, 10, 10, 30, 50, 90, 90}},
        // n = 10: ranks 1, 1, 3, 5, 8, 9, 10.
        {{0, 100, 20, 20, 30, 45, 50, 70, 80, 95}, {0, 0, 20, 45, 80, 95, 100}},
        // n = 11: ranks 1, 2 (1.1 up), 3 (2.75 up), 6 (5.5 up), 9 (8.25 up), 10 (9.9 up), 11.
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {1, 2, 3, 6, 9, 10, 11}},
        // Equal values count one by one.
        {{60, 60, 60, 100}, {60, 60, 60, 60, 60, 100, 100}},
    };
    for (const Case& c : cases) {
        const Spread s = ofPercents(c.values).spread(0);
        const std::vector<int> got = {s.min, s.p10, s.p25, s.median, s.p75, s.p90, s.max};
        EXPECT_EQ(got, c.spread) << "n = " << c.values.size();
    }
}

// Five runs of two blocks. Final percentages: 70, 85, 70, 100, 100. The worst and the best
// each stand twice: the earlier second holds the mark.
TEST(StudyStatistics, FoldsBlocksAndMarksTheWorstAndBestRun) {
    StudyStatistics statistics(2);
    statistics.add(handMadeRun(1000, {4, 2}));  // 60, then 70
    statistics.add(handMadeRun(1001, {3, 0}));  // 70, then 85
    statistics.add(handMadeRun(1002, {6, 0}));  // 40, then 70
    statistics.add(handMadeRun(1003, {0, 0}));  // 100, then 100
    statistics.add(handMadeRun(1004, {0, 0}));  // 100, then 100

    EXPECT_EQ(statistics.runs(), 5u);
    EXPECT_EQ(statistics.games(0), 10);
    EXPECT_EQ(statistics.games(1), 20);
    const Spread first = statistics.spread(0);  // 40, 60, 70, 100, 100
    EXPECT_EQ(first.min, 40);
    EXPECT_EQ(first.p25, 60);
    EXPECT_EQ(first.median, 70);
    EXPECT_EQ(first.max, 100);
    EXPECT_DOUBLE_EQ(statistics.meanLosses(0), 13.0 / 5);
    EXPECT_DOUBLE_EQ(statistics.lossFreeShare(0), 2.0 / 5);
    EXPECT_DOUBLE_EQ(statistics.meanLosses(1), 2.0 / 5);
    EXPECT_DOUBLE_EQ(statistics.lossFreeShare(1), 4.0 / 5);

    ASSERT_TRUE(statistics.worst() && statistics.best());
    EXPECT_EQ(statistics.worst()->second, 1000u);
    EXPECT_EQ(statistics.worst()->percent, 70);
    EXPECT_EQ(statistics.best()->second, 1003u);
    EXPECT_EQ(statistics.best()->percent, 100);
}

}  // namespace
}  // namespace ttt::study
