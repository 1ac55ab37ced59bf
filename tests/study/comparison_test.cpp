#include "study/comparison.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "study/csv.h"
#include "study/run_reader.h"
#include "support/fixtures.h"
#include "support/lab_fixtures.h"

namespace ttt::study {
namespace {

using support::handMadeRun;
using support::TempDir;

// A study file of hand-made runs of two blocks from `first`, each run r losing losses[r]
// games in its last block, all under `settings`: one whole study.
std::string studyFile(const TempDir& dir, const std::string& name, std::uint32_t first,
                      const std::vector<std::int32_t>& losses,
                      const TrainingSettings& settings = ProgramSettings) {
    std::string text = csvHeader();
    for (std::size_t r = 0; r < losses.size(); ++r) {
        RunRecord run = handMadeRun(first + static_cast<std::uint32_t>(r), {1, losses[r]});
        run.settings = settings;
        run.subjects = 300;
        run.study = {
            .first = first, .runs = static_cast<std::uint32_t>(losses.size()), .shards = 1};
        text += csvRows(run);
    }
    const std::string path = dir.file(name);
    std::ofstream(path) << text;
    return path;
}

TEST(Comparison, GroupsByFileAndSettingsOrByOneSettingAcrossFiles) {
    const TempDir dir;
    const TrainingSettings random{
        .opponent = {.randomPercent = 100}, .attempts = 8000, .interval = 120};
    const std::string a = studyFile(dir, "a.csv", 100, {0, 2, 4});
    const std::string b = studyFile(dir, "b.csv", 100, {1, 3, 7}, random);
    const std::string c = studyFile(dir, "c.csv", 200, {2, 2, 5, 9}, random);

    const Comparison byFile = readComparison({a, b}, nullptr);
    ASSERT_EQ(byFile.groups.size(), 2u);
    EXPECT_EQ(byFile.groups[0].label, dir.file("a.csv") + ", the program's settings");
    EXPECT_EQ(byFile.groups[1].label, dir.file("b.csv") + ", opponent random");
    EXPECT_EQ(byFile.blocks, 2);
    EXPECT_EQ(byFile.rows, 12u);

    const Comparison byOpponent = readComparison({a, b, c}, settingNamed("opponent"));
    ASSERT_EQ(byOpponent.groups.size(), 2u);
    EXPECT_EQ(byOpponent.groups[0].label, "opponent perfect");
    EXPECT_EQ(byOpponent.groups[1].label, "opponent random");
    EXPECT_EQ(byOpponent.groups[1].finals.size(), 7u) << "the runs of b and c together";
}

// The difference at the last block is paired when the groups hold the same seconds, with
// the runs of each second paired, and Welch's otherwise.
TEST(Comparison, TheLastBlocksDifferenceIsPairedOnlyOverTheSameSeconds) {
    const TempDir dir;
    const std::string a = studyFile(dir, "a.csv", 100, {0, 2, 4});
    const std::string same = studyFile(dir, "same.csv", 100, {1, 4, 4}, {.opponent = {50}});
    const std::string other = studyFile(dir, "other.csv", 300, {1, 4, 4}, {.opponent = {50}});

    const Comparison paired = readComparison({a, same}, nullptr);
    const std::optional<MeanDifference> p = lastBlockDifference(paired, 1, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->test, "paired t-test");
    // The finals not lost: 95, 85, 75 against 90, 75, 75: differences -5, -10, 0.
    EXPECT_NEAR(p->difference, -5.0, 1e-9);
    EXPECT_NEAR(p->df, 2.0, 1e-12);

    const Comparison unpaired = readComparison({a, other}, nullptr);
    const std::optional<MeanDifference> w = lastBlockDifference(unpaired, 1, false);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->test, "Welch's t-test");
    EXPECT_NEAR(w->difference, -5.0, 1e-9);

    const std::string one = studyFile(dir, "one.csv", 100, {3}, {.opponent = {50}});
    EXPECT_FALSE(lastBlockDifference(readComparison({a, one}, nullptr), 1, false))
        << "a group of one run has no spread";
}

TEST(Comparison, RefusesOneGroupAndRunsThatDifferInAnotherSetting) {
    const TempDir dir;
    const std::string a = studyFile(dir, "a.csv", 100, {0, 2});
    const std::string b = studyFile(dir, "b.csv", 200, {1, 3});
    EXPECT_THROW(readComparison({a, b}, settingNamed("opponent")), CsvFault)
        << "one group of perfect runs";
    const std::string fewer = studyFile(dir, "fewer.csv", 300, {1, 3}, {.attempts = 500});
    const std::string random = studyFile(dir, "random.csv", 400, {1, 3}, {.opponent = {100}});
    EXPECT_THROW(readComparison({a, fewer, random}, settingNamed("opponent")), CsvFault)
        << "the perfect group holds runs of two attempts";
}

// Runs that all differ by the same leave no error to test against: the text says so and
// gives no interval or p-value; two groups that do not differ keep p = 1.
TEST(Comparison, SaysWhenTheRunsDoNotVary) {
    const TempDir dir;
    const std::string a = studyFile(dir, "a.csv", 100, {0, 2});
    const std::string b = studyFile(dir, "b.csv", 100, {2, 4}, {.opponent = {100}});
    const std::string text = comparisonText(readComparison({a, b}, nullptr), "");
    EXPECT_NE(text.find("  2 - 1, % of test games not lost: -10.00, and the runs do not vary: "
                        "no interval\n      and no test (paired t-test over 2 start seconds)\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("p <"), std::string::npos) << text;
    const std::string itself = comparisonText(readComparison({a, a}, nullptr), "");
    EXPECT_NE(itself.find(": +0.00, from +0.00 to +0.00, p = 1.0000\n"), std::string::npos)
        << itself;
}

// One file may hold several studies of the same seconds, joined: it is read as the groups
// it holds. A second that stands twice in one group is refused where it stands again.
TEST(Comparison, ReadsTheGroupsOfStudiesJoinedInOneFile) {
    const TempDir dir;
    const std::string a = studyFile(dir, "a.csv", 100, {0, 2, 4});
    const std::string b = studyFile(dir, "b.csv", 100, {1, 3, 5}, {.opponent = {100}});
    const std::string joined = dir.file("joined.csv");
    const std::string bRows = support::readFile(b);
    std::ofstream(joined) << support::readFile(a) << bRows.substr(bRows.find('\n') + 1);
    const Comparison comparison = readComparison({joined}, settingNamed("opponent"));
    ASSERT_EQ(comparison.groups.size(), 2u);
    EXPECT_EQ(lastBlockDifference(comparison, 1, false)->test, "paired t-test");

    const std::string twice = dir.file("twice.csv");
    const std::string aRows = support::readFile(a);
    std::ofstream(twice) << aRows << aRows.substr(aRows.find('\n') + 1) << bRows;
    try {
        readComparison({twice}, settingNamed("opponent"));
        ADD_FAILURE() << "a second twice in a group";
    } catch (const CsvFault& fault) {
        EXPECT_EQ(std::string(fault.what()),
                  twice +
                      ":8: start second 100 stands twice in the group of opponent perfect, "
                      "at " +
                      twice + ":2 first");
    }
}

// A group's label fits its line: at the limit, 74 characters, it stands whole; one more and
// it is cut from its start, keeping the end that tells files apart. The seconds of a group
// are counted in ranges: 1, 3 and 4 make two.
TEST(Comparison, CutsALongLabelAtItsLimitAndCountsTheRangesOfSeconds) {
    const TempDir dir;
    const std::string tail = ", the program's settings";
    const std::size_t folder = dir.file("").size();
    const auto named = [&](std::size_t length, char fill) {
        return std::string(length - folder - tail.size() - 4, fill) + ".csv";
    };
    // Seconds 1 to 4 without 2.
    const std::string whole = studyFile(dir, named(74, 'a'), 1, {0, 0, 0, 0});
    std::istringstream lines(support::readFile(whole));
    std::string cutShort;
    for (std::string line; std::getline(lines, line);) {
        cutShort += line.starts_with("2,") ? "" : line + "\n";
    }
    std::ofstream(whole) << cutShort;
    const std::string cut = studyFile(dir, named(75, 'b'), 1, {0});
    const std::string shown = comparisonText(readComparison({whole, cut}, nullptr), "");
    EXPECT_NE(shown.find("  1  " + whole + tail + "\n"), std::string::npos) << shown;
    const std::string label = cut + tail;
    EXPECT_NE(shown.find("  2  ..." + label.substr(label.size() - 71) + "\n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("3 runs, start seconds 1 to 4 in 2 ranges"), std::string::npos) << shown;
}

}  // namespace
}  // namespace ttt::study
