/*
 * Checks the plain-text summary of a study and the short description of its runs. Hand-made runs
 * with known losses go into a StudyStatistics, a RunsStudied with counts and start seconds is
 * filled in separately, and summaryText turns the two into the text under test. Nothing here
 * derives one from the other, so a test that changes its runs must change both. describeRuns needs
 * the RunsStudied alone.
 */
#include "study/report.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/lab_fixtures.h"

namespace ttt::study {
namespace {

using support::handMadeRun;

// 2026-03-07 08:09:10 UTC: a day that differs from its month.
constexpr std::uint32_t March7 = 1772870950;

TEST(Summary, ShowsTheBlocksFromOneTheHistogramAndTheMarkedRuns) {
    StudyStatistics statistics(2);
    // Each list holds the losses per block of ten games, and the percentage runs over all games so
    // far: 4 and then 2 losses leave 6 of 10, then 14 of 20.
    statistics.add(handMadeRun(March7, {4, 2}));       // 60, then 70
    statistics.add(handMadeRun(March7 + 1, {0, 1}));   // 100, then 95
    statistics.add(handMadeRun(March7 + 2, {10, 0}));  // 0, then 50
    statistics.add(handMadeRun(March7 + 3, {5, 4}));   // 50, then 55
    const RunsStudied runs{.runs = 4, .blocks = 2, .first = March7, .last = March7 + 3};
    // Block 1 loses 4 + 0 + 10 + 5 = 19 games in 4 runs, a mean of 4.75. Its sorted percentages
    // are 0, 50, 60 and 100, and the median is the second, 50, not the average of the middle two.
    // The fullest bin, with 2 runs, gets 40 marks, so a bin of 1 gets 20.
    EXPECT_EQ(summaryText(statistics, runs, "", "closing\n"),
              "4 runs of 2 test blocks, start seconds 1772870950 to 1772870953\n"
              "(2026-03-07 08:09:10 to 08:09:13 UTC)\n"
              "\n"
              "                running percentage not lost, across runs    block's    runs that\n"
              "block  games   min  10th  25th  median  75th  90th   max  mean losses  lost none\n"
              "    1     10     0     0     0      50    60   100   100         4.75     25.0 %\n"
              "    2     20    50    50    50      55    70    95    95         1.75     25.0 %\n"
              "\n"
              "Final percentage not lost, after 20 test games:\n"
              "     0-9 %        0\n"
              "   10-19 %        0\n"
              "   20-29 %        0\n"
              "   30-39 %        0\n"
              "   40-49 %        0\n"
              "   50-59 %        2  ########################################\n"
              "   60-69 %        0\n"
              "   70-79 %        1  ####################\n"
              "   80-89 %        0\n"
              "   90-99 %        1  ####################\n"
              "     100 %        0\n"
              "\n"
              "Worst run: 1772870952 (2026-03-07 08:09:12 UTC), 50 % not lost:\n"
              "tictactoe-lab replay 1772870952\n"
              "Best run:  1772870951 (2026-03-07 08:09:11 UTC), 95 % not lost:\n"
              "tictactoe-lab replay 1772870951\n"
              "\n"
              "closing\n");
}

// The histogram's last bin holds 100 alone, and every bar is as long as its share of the
// largest bin, rounded up, so that a single run beside a bin of 41 still shows.
TEST(Summary, TheHistogramShowsARunAtAHundredAndEveryRunAsAMark) {
    StudyStatistics statistics(1);
    statistics.add(handMadeRun(March7, {0}));  // 100
    // Starts at 1 because second March7 belongs to the run of 100 %.
    for (std::uint32_t run = 1; run <= 41; ++run) {
        statistics.add(handMadeRun(March7 + run, {5}));  // 50
    }
    const RunsStudied runs{.runs = 42, .blocks = 1, .first = March7, .last = March7 + 41};
    const std::string text = summaryText(statistics, runs, "", "");
    // The line break after the marks pins the bar at exactly 40, since a longer bar would match
    // without it.
    EXPECT_NE(text.find("\n   50-59 %       41  " + std::string(40, '#') + "\n"), std::string::npos)
        << text;
    // The share is 40 x 1 / 41, just under one mark, which rounding down would turn into none.
    EXPECT_NE(text.find("\n     100 %        1  #\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Best run:  1772870950 (2026-03-07 08:09:10 UTC), 100 % not lost:"),
              std::string::npos);
}

TEST(Summary, EveryLineFitsTheTerminalWhateverTheStudy) {
    StudyStatistics statistics(1000);
    const study::RunRecord longest = handMadeRun(4294967295, std::vector<std::int32_t>(1000, 10));
    statistics.add(longest);
    // These counts are chosen for their width and need not match the single run added.
    const RunsStudied runs{
        .runs = 1'000'000, .blocks = 1000, .first = 1, .last = 4294967295, .ranges = 999'999};
    std::istringstream lines(summaryText(statistics, runs, "Shard 9999/10000:", "closing\n"));
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

TEST(Summary, WithoutRunsItSaysSoAndCloses) {
    EXPECT_EQ(summaryText(StudyStatistics(3), RunsStudied{}, "", "closing\n"),
              "No run was completed.\nclosing\n");
}

TEST(RunsDescription, NamesTheSecondsOnceForASingleRunAndTheRangesOfGaps) {
    struct Case {
        RunsStudied runs;
        RunsDescription said;
    };
    // 86407 is 86400 + 7, the same time a day later, so the end carries its own date; an end on
    // the same day shows only its time.
    const Case cases[] = {
        {{.runs = 1, .blocks = 1, .first = 7, .last = 7},
         {"1 run of 1 test block", "start second 7", "(1970-01-01 00:00:07 UTC)"}},
        {{.runs = 3, .blocks = 10, .first = 7, .last = 9},
         {"3 runs of 10 test blocks", "start seconds 7 to 9",
          "(1970-01-01 00:00:07 to 00:00:09 UTC)"}},
        {{.runs = 5, .blocks = 2, .first = 7, .last = 86407, .ranges = 3},
         {"5 runs of 2 test blocks in 3 ranges", "start seconds 7 to 86407",
          "(1970-01-01 00:00:07 to 1970-01-02 00:00:07 UTC)"}},
    };
    for (const Case& c : cases) {
        const RunsDescription said = describeRuns(c.runs);
        EXPECT_EQ(said.runs, c.said.runs);
        EXPECT_EQ(said.seconds, c.said.seconds);
        EXPECT_EQ(said.times, c.said.times);
    }
}

}  // namespace
}  // namespace ttt::study
