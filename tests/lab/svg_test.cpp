/*
 * Checks the learning-curve picture as text, without drawing it. xmlProblem scans the markup once
 * with a stack of open elements, while pointsOf and occurrences count what was drawn for the test
 * blocks. The first test tries the scanner on good and broken snippets, since the later ones trust
 * its empty answer. They then build StudyStatistics and a StudyOutcome by hand, pass them to
 * learningCurveSvg and look for series, labels and one worked coordinate.
 */
#include "lab/svg.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/fixtures.h"
#include "support/lab_fixtures.h"

namespace ttt::lab {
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
    // Only the five named entities count; a numeric one such as "&#39;" would be reported as a
    // bare &.
    const auto entityAt = [&](std::size_t at) {
        for (const std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            if (xml.substr(at, entity.size()) == entity) {
                return true;
            }
        }
        return false;
    };
    // The names are views into xml, innermost element last. An element is pushed when it opens and
    // must be on top when it closes.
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
        // Only letters, digits and '-' make up a name, so a comment or a document type, which
        // start with "<!", is reported here as well.
        if (name.empty()) {
            return "a tag without a name at " + std::to_string(at);
        }
        if (closing) {
            // In "<a><b></a></b>" the first closing tag names a while b is on top of the stack, so
            // the wrong nesting is found at once.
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
            // The loop stops with end still on '/' or '>', which the code after it uses to tell an
            // empty element from one that stays open.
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
            // Going on behind the closing quote means that a '>' inside a value doesn't end the
            // tag.
            end = close + 1;
        }
        // An element that starts while none is open is a root, even if it closes itself. A second
        // one beside the first makes the count 2 and fails at the end.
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
    // The 8 is the length of points=" and leads to the first coordinate. The element must exist
    // and have that attribute. A pair holds one comma, so "0,1 2,3" counts as 2 points.
    const std::size_t from = svg.find("points=\"", element) + 8;
    const std::string_view points = svg.substr(from, svg.find('"', from) - from);
    return occurrences(points, ",");
}

TEST(Svg, EscapesTheFiveSpecialCharacters) {
    EXPECT_EQ(escapeXml("<a & 'b' \"c\">"), "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;");
    EXPECT_EQ(xmlProblem("<a><b x=\"1\"/>&amp;</a>"), "");
    EXPECT_NE(xmlProblem("<a><b></a></b>"), "");
    EXPECT_NE(xmlProblem("<a>&</a>"), "");
}

TEST(Svg, IsWellFormedAndHoldsEverySeries) {
    StudyStatistics statistics(3);
    statistics.add(handMadeRun(1767225600, {4, 2, 0}));
    statistics.add(handMadeRun(1767225601, {0, 1, 0}));
    statistics.add(handMadeRun(1767225602, {7, 5, 3}));
    const StudyOutcome outcome{.plan = {.first = 1767225600, .runs = 3, .blocks = 3, .jobs = 2},
                               .completed = 3,
                               .interrupted = false,
                               .seconds = 0.2};
    const std::string svg = learningCurveSvg(statistics, outcome);
    EXPECT_EQ(xmlProblem(svg), "");
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"500\""),
              std::string::npos);
    EXPECT_EQ(pointsOf(svg, "<polyline class=\"median\""), 3u);
    // A band is a closed shape with an upper and a lower edge, so 3 blocks give 2 * 3 = 6 points,
    // against 3 for the median line.
    EXPECT_EQ(pointsOf(svg, "<polygon class=\"band-25-75\""), 6u);
    EXPECT_EQ(pointsOf(svg, "<polygon class=\"band-10-90\""), 6u);
    // There is one bar per block even where its height is nothing: in block 2 the losses are 2, 1
    // and 5, so no run is free of loss.
    EXPECT_EQ(occurrences(svg, "<rect class=\"loss-free\""), 3u);
    EXPECT_NE(svg.find("3 runs of 3 test blocks each"), std::string::npos);
    EXPECT_NE(svg.find("start seconds 1767225600 to 1767225602"), std::string::npos);
    for (const char* label :
         {"test games played", "% of test games not lost", "median of the runs",
          "25 to 75 % of the runs", "10 to 90 % of the runs", "runs whose block lost no game"}) {
        // The brackets make sure that the label is the full text of an element and not a piece of
        // a longer one.
        EXPECT_NE(svg.find(std::string(">") + label + "<"), std::string::npos) << label;
    }
    // The median of block 1 is 60 % (losses 4, 0 and 7): y = 318 - 222 * 0.6.
    EXPECT_NE(svg.find(",184.8"), std::string::npos);
}

TEST(Svg, AStudyWithoutRunsIsStillAPicture) {
    const StudyOutcome outcome{.plan = {.first = 9, .runs = 5, .blocks = 4, .jobs = 1},
                               .completed = 0,
                               .interrupted = true,
                               .seconds = 0.0};
    // No run is added, so there is nothing to take a median of. The curve must be left out, while
    // the frame and the note about the interruption remain.
    const std::string svg = learningCurveSvg(StudyStatistics(4), outcome);
    EXPECT_EQ(xmlProblem(svg), "");
    EXPECT_NE(svg.find("no run completed, interrupted"), std::string::npos);
    EXPECT_EQ(svg.find("class=\"median\""), std::string::npos);
}

}  // namespace
}  // namespace ttt::lab
