#include "study/svg.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/fixtures.h"
#include "support/lab_fixtures.h"

namespace ttt::study {
namespace {

using support::handMadeRun;
using support::occurrences;

// A problem about the element `name`.
std::string problemWith(std::string_view name, const char* what) {
    std::string problem(name);
    problem += ": ";
    problem += what;
    return problem;
}

// Whether `xml` is well-formed as far as a picture needs: one root element, every element
// closed in order, attribute values quoted, and no bare '<' or '&' in text or values.
// Returns what is wrong, or an empty string.
std::string xmlProblem(std::string_view xml) {
    const auto entityAt = [&](std::size_t at) {
        for (const std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            if (xml.substr(at, entity.size()) == entity) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string_view> open;
    int roots = 0;
    std::size_t at = 0;
    if (xml.starts_with("<?xml")) {
        at = xml.find("?>") + 2;
    }
    while (at < xml.size()) {
        if (xml[at] == '&' && !entityAt(at)) {
            return "a bare & at " + std::to_string(at);
        }
        if (xml[at] != '<') {
            ++at;
            continue;
        }
        const bool closing = xml.substr(at, 2) == "</";
        std::size_t end = at + (closing ? 2 : 1);
        const std::size_t nameStart = end;
        while (end < xml.size() &&
               (std::isalnum(static_cast<unsigned char>(xml[end])) || xml[end] == '-')) {
            ++end;
        }
        const std::string_view name = xml.substr(nameStart, end - nameStart);
        if (name.empty()) {
            return "a tag without a name at " + std::to_string(at);
        }
        if (closing) {
            if (open.empty() || open.back() != name || xml[end] != '>') {
                return problemWith(name, "closes no element that is open");
            }
            open.pop_back();
            at = end + 1;
            continue;
        }
        // Attributes: name="value", until > or />.
        for (;;) {
            while (xml[end] == ' ' || xml[end] == '\n') {
                ++end;
            }
            if (xml.substr(end, 2) == "/>" || xml[end] == '>') {
                break;
            }
            const std::size_t equals = xml.find('=', end);
            if (equals == std::string_view::npos || xml[equals + 1] != '"') {
                return problemWith(name, "an attribute without quotes");
            }
            const std::size_t close = xml.find('"', equals + 2);
            for (std::size_t c = equals + 2; c < close; ++c) {
                if (xml[c] == '<' || (xml[c] == '&' && !entityAt(c))) {
                    return problemWith(name, "a bare < or & in an attribute");
                }
            }
            end = close + 1;
        }
        if (open.empty()) {
            ++roots;
        }
        if (xml[end] == '>') {
            open.push_back(name);
            at = end + 1;
        } else {
            at = end + 2;
        }
    }
    if (!open.empty()) {
        return problemWith(open.back(), "is never closed");
    }
    return roots == 1 ? "" : "not one root element";
}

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
         {"test games played", "% of test games not lost", "median of the runs",
          "25 to 75 % of the runs", "10 to 90 % of the runs", "runs whose block lost no game"}) {
        EXPECT_NE(svg.find(std::string(">") + label + "<"), std::string::npos) << label;
    }
    // The median of block 1 is 60 % (losses 4, 0 and 7): y = 318 - 222 * 0.6.
    EXPECT_NE(svg.find(",184.8"), std::string::npos);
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

}  // namespace
}  // namespace ttt::study
