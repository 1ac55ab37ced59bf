#include "study/svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "study/comparison.h"
#include "study/csv.h"
#include "study/run_reader.h"
#include "support/fixtures.h"
#include "support/lab_fixtures.h"
#include "support/xml.h"

namespace ttt::study {
namespace {

using support::handMadeRun;
using support::occurrences;
using support::xmlProblem;

// The points of the element that starts with `opening`, as a count of "x,y" pairs.
std::size_t pointsOf(std::string_view svg, std::string_view opening) {
    const std::size_t element = svg.find(opening);
    const std::size_t from = svg.find("points=\"", element) + 8;
    const std::string_view points = svg.substr(from, svg.find('"', from) - from);
    return occurrences(points, ",");
}

TEST(Svg, TheWellFormednessCheckFindsWhatIsWrong) {
    EXPECT_EQ(xmlProblem("<a><b x=\"1\"/>&amp;</a>"), "");
    EXPECT_NE(xmlProblem("<a><b></a></b>"), "");
    EXPECT_NE(xmlProblem("<a>&</a>"), "");
}

TEST(Svg, IsWellFormedAndHoldsEverySeries) {
    StudyStatistics statistics(3);
    statistics.add(handMadeRun(1767225600, {4, 2, 0}));
    statistics.add(handMadeRun(1767225601, {0, 1, 0}));
    statistics.add(handMadeRun(1767225602, {7, 5, 3}));
    const RunsStudied runs{.runs = 3, .blocks = 3, .first = 1767225600, .last = 1767225602};
    const std::string svg = learningCurveSvg(statistics, runs, false);
    EXPECT_EQ(xmlProblem(svg), "");
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"500\""),
              std::string::npos);
    EXPECT_EQ(pointsOf(svg, "<polyline class=\"median\""), 3u);
    EXPECT_EQ(pointsOf(svg, "<polygon class=\"band-25-75\""), 6u);
    EXPECT_EQ(pointsOf(svg, "<polygon class=\"band-10-90\""), 6u);
    EXPECT_EQ(occurrences(svg, "<rect class=\"loss-free\""), 3u);
    EXPECT_NE(svg.find(">3 runs of 3 test blocks<"), std::string::npos);
    EXPECT_NE(svg.find(">start seconds 1767225600 to 1767225602 (2026-01-01 00:00:00 to 00:00:02 "
                       "UTC)<"),
              std::string::npos);
    for (const char* label :
         {"test games played", "% of test games not lost", "median: test games not lost",
          "25-75 % of runs", "10-90 % of runs", "runs whose block lost no game"}) {
        EXPECT_NE(svg.find(std::string(">") + label + "<"), std::string::npos) << label;
    }
    // The median of block 1 is 60 % (losses 4, 0 and 7): y = 318 - 222 * 0.6.
    EXPECT_NE(svg.find(",184.8"), std::string::npos);
}

// Every text of a learning curve stands inside the picture, apart from the others, with the
// quality figures and without; the curve of the games against a random mover has words of its
// own, and the axis holds both.
TEST(Svg, ALearningCurvesTextsStandInsideAndApart) {
    for (const bool quality : {false, true}) {
        StudyStatistics statistics(3, quality);
        for (std::uint32_t second = 1767225600; second < 1767225604; ++second) {
            RunRecord run = handMadeRun(second, {4, 2, 0});
            if (quality) {
                run.quality.assign(3, Quality{.reached = 400,
                                              .missedWins = 100,
                                              .thrownDraws = 50,
                                              .randomWin = 500,
                                              .randomDraw = 100,
                                              .randomLoss = 400,
                                              .beatenIn = 3});
            }
            statistics.add(run);
        }
        const RunsStudied runs{.runs = 4, .blocks = 3, .first = 1767225600, .last = 1767225603};
        const std::string svg = learningCurveSvg(statistics, runs, false);
        EXPECT_EQ(support::textLayoutProblem(support::xmlElements(svg)), "") << quality;
        EXPECT_EQ(svg.find(">median: games not lost to a random mover<") != std::string::npos,
                  quality);
        EXPECT_EQ(svg.find(">% of games not lost<") != std::string::npos, quality);
    }
}

TEST(Svg, ASingleRunNamesItsSecondOnce) {
    StudyStatistics statistics(1);
    statistics.add(handMadeRun(7, {2}));
    const std::string svg =
        learningCurveSvg(statistics, {.runs = 1, .blocks = 1, .first = 7, .last = 7}, false);
    EXPECT_NE(svg.find(">start second 7 (1970-01-01 00:00:07 UTC)<"), std::string::npos) << svg;
}

// The heights of the bars of runs that lost no game, in picture units: 72 for all runs.
std::vector<std::string> barHeights(const std::string& svg) {
    std::vector<std::string> heights;
    for (auto at = svg.find("<rect class=\"loss-free\""); at != std::string::npos;
         at = svg.find("<rect class=\"loss-free\"", at + 1)) {
        const std::size_t from = svg.find("height=\"", at) + 8;
        heights.push_back(svg.substr(from, svg.find('"', from) - from));
    }
    return heights;
}

// The label of the last tick of the games axis, and where it stands.
std::string lastTickLabel(const std::string& svg) {
    const std::string anchor = "text-anchor=\"middle\">";
    std::string last;
    for (auto at = svg.find("<text x="); at != std::string::npos;
         at = svg.find("<text x=", at + 1)) {
        const std::size_t end = svg.find("</text>", at);
        const std::string element = svg.substr(at, end - at);
        const std::size_t label = element.find(anchor);
        if (element.find("y=\"336.0\"") != std::string::npos && label != std::string::npos) {
            last = element.substr(9, element.find('"', 9) - 9) + " " +
                   element.substr(label + anchor.size());
        }
    }
    return last;
}

TEST(Svg, BarsStandAsHighAsTheShareAndTheAxisEndsAtTheLastBlock) {
    // Twenty runs of three blocks: one run loses no game of block 1, all lose none of
    // block 3.
    StudyStatistics statistics(3);
    for (std::uint32_t run = 0; run < 20; ++run) {
        statistics.add(handMadeRun(run, {run == 0 ? 0 : 2, run < 10 ? 0 : 1, 0}));
    }
    const std::string svg =
        learningCurveSvg(statistics, {.runs = 20, .blocks = 3, .first = 0, .last = 19}, false);
    EXPECT_EQ(barHeights(svg), (std::vector<std::string>{"3.6", "36.0", "72.0"}))
        << "5 %, 50 % and 100 % of the bars' room";
    // The axis runs half a block beyond the last block: 30 games stand at
    // 72 + 698 x 30 / 35.
    EXPECT_EQ(lastTickLabel(svg), "670.3 30");
}

TEST(Svg, AStudyWithoutRunsIsStillAPicture) {
    const std::string svg = learningCurveSvg(StudyStatistics(4), RunsStudied{}, true);
    EXPECT_EQ(xmlProblem(svg), "");
    EXPECT_NE(svg.find("no run completed, interrupted"), std::string::npos);
    EXPECT_EQ(svg.find("class=\"median\""), std::string::npos);
}

// A comparison of `groups` files of hand-made runs of `blocks` blocks, read back.
Comparison comparisonOf(std::size_t groups, std::int32_t blocks) {
    const support::TempDir dir;
    std::vector<std::string> files;
    for (std::size_t g = 0; g < groups; ++g) {
        std::string text = csvHeader();
        for (std::uint32_t r = 0; r < 3; ++r) {
            RunRecord run = handMadeRun(
                100 + r, std::vector<std::int32_t>(static_cast<std::size_t>(blocks),
                                                   static_cast<std::int32_t>((g + r) % 10)));
            run.subjects = 300;
            text += csvRows(run);
        }
        files.push_back(dir.file("g" + std::to_string(g) + ".csv"));
        std::ofstream(files.back()) << text;
    }
    return readComparison(files, nullptr);
}

// With the most groups a comparison shows, every group's label at its curve's end stands
// inside the picture, in the panel's height, and clear of the others; and no two groups
// are drawn alike.
TEST(Svg, AComparisonOfManyGroupsKeepsEveryLabelInsideAndEveryGroupApart) {
    const Comparison comparison = comparisonOf(MostGroups, 2);
    const std::string svg = comparisonSvg(comparison);
    EXPECT_EQ(xmlProblem(svg), "");
    const std::vector<support::XmlElement> elements = support::xmlElements(svg);
    std::map<double, std::vector<double>> columns;
    for (const support::XmlElement& text : elements) {
        if (text.name != "text" || text.attribute("font-size") != "12" ||
            text.attribute("font-weight") != "bold") {
            continue;
        }
        const double x = text.number("x");
        const double y = text.number("y");
        EXPECT_TRUE(support::pictureBox(elements).holds(support::textBox(text))) << text.text;
        columns[x].push_back(y);
    }
    std::size_t labels = 0;
    for (auto& [x, ys] : columns) {
        std::sort(ys.begin(), ys.end());
        for (std::size_t i = 1; i < ys.size(); ++i) {
            EXPECT_GE(ys[i] - ys[i - 1], 12.0 - 1e-9) << "labels at x " << x << " overlap";
        }
        labels += ys.size();
    }
    EXPECT_EQ(labels, MostGroups) << "one label per group in the panel";
    const std::string height = svg.substr(svg.find("height=\"") + 8);
    for (const auto& [x, ys] : columns) {
        EXPECT_LE(ys.back(), std::stod(height)) << "inside the picture";
    }
    std::set<std::string> looks;
    std::size_t lines = 0;
    for (const support::XmlElement& line : elements) {
        if (line.name == "line" && line.attribute("stroke-width") == "2.5") {
            looks.insert(line.attribute("stroke") + " " + line.attribute("stroke-dasharray"));
            ++lines;
        }
    }
    EXPECT_EQ(lines, MostGroups);
    EXPECT_EQ(looks.size(), MostGroups) << "every group its colour and dashes";
}

// A comparison of one block draws each group's point, which a curve of one point does not.
TEST(Svg, AComparisonOfOneBlockDrawsItsPoints) {
    const std::string svg = comparisonSvg(comparisonOf(3, 1));
    EXPECT_EQ(xmlProblem(svg), "");
    EXPECT_EQ(occurrences(svg, "<circle "), 3u);
}

}  // namespace
}  // namespace ttt::study
