/*
 * Checks the SVG drawings of the test games and of the training timeline by reading their text
 * back. A learner is trained, its games or its timeline rows are drawn, and the elements of the
 * drawing are then counted by class or measured as boxes. The class names and the words " from
 * block " are how the tests find their elements, so a change to them in the drawing has to be made
 * here too.
 */
#include "explain/picture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "driver/training.h"
#include "explain/games_now.h"
#include "support/fixtures.h"
#include "support/xml.h"

namespace ttt::explain {
namespace {

using support::occurrences;

// Every position of both games is a board whose empty cells are each shaded once, with one
// outline, the cell taken's.
TEST(Picture, TheGamesShadeEveryEmptyCellOfEachBoardAndOutlineTheCellTaken) {
    const std::unique_ptr<Learner> learner = trainedLearner(1767225702, 10);
    const std::vector<GameNow> games = testGamesNow(learner->pool, learner->cellTables);
    const std::string svg = gamesSvg(1767225702, 10, games);
    EXPECT_EQ(support::xmlProblem(svg), "");
    std::size_t empty = 0;
    std::size_t boards = 0;
    for (const GameNow& game : games) {
        for (const MoveNow& move : game.moves) {
            // The learner finds 8, 6, 4 and 2 empty cells in the game the teacher opens and 9, 7,
            // 5, 3 and 1 in the other. That makes 45 scores, and leaves 81 - 45 = 36 marks.
            empty += static_cast<std::size_t>(support::countMarks(move.position, MarkEmpty));
            ++boards;
        }
    }
    EXPECT_EQ(boards, 9u) << "4 moves when the teacher opens and wins, 5 in the drawn game";
    EXPECT_EQ(occurrences(svg, "class=\"score\""), empty);
    EXPECT_EQ(occurrences(svg, "class=\"mark\""), CellCount * boards - empty);
    EXPECT_EQ(occurrences(svg, "class=\"taken\""), boards);
    EXPECT_NE(svg.find("takes c2, 0.015 above b1"), std::string::npos);
}

// Each curve has a point a block, and the blocks from which the answers stay are marked.
TEST(Picture, TheTimelineDrawsEachFigureAtEveryBlock) {
    const Timeline timeline = timelineOf(1767225702, 6);
    const std::string svg = timelineSvg(1767225702, timeline.rows);
    EXPECT_EQ(support::xmlProblem(svg), "");
    for (const char* curve : {"score", "random-loss", "missed-wins", "thrown-draws"}) {
        const std::size_t at = svg.find("<polyline class=\"" + std::string(curve) + "\"");
        ASSERT_NE(at, std::string::npos) << curve;
        // Adding 8 steps over the attribute's name, equals sign and opening quote. A point is
        // written as x,y, so six commas before the closing quote mean six points.
        const std::size_t from = svg.find("points=\"", at) + 8;
        EXPECT_EQ(occurrences(svg.substr(from, svg.find('"', from) - from), ","), 6u) << curve;
    }
    EXPECT_EQ(occurrences(svg, "class=\"kept\""), 2u);
    // One row leaves no span between a first and a last block, and a line needs two points, so
    // each of the four curves has to show as a circle instead.
    const std::string single = timelineSvg(1767225702, {timeline.rows.front()});
    EXPECT_EQ(support::xmlProblem(single), "") << "a single block";
    EXPECT_EQ(occurrences(single, "<circle "), 4u) << "a single block draws each figure's point";
}

// The rectangle as a box, drawn in by inset on all four sides: x 10 and width 40 with an inset of
// 1.5 give 11.5 to 48.5.
support::Box rectBox(const support::XmlElement& rect, double inset = 0) {
    return {.left = rect.number("x") + inset,
            .right = rect.number("x") + rect.number("width") - inset,
            .top = rect.number("y") + inset,
            .bottom = rect.number("y") + rect.number("height") - inset};
}

// Each cell's score and outcome stand inside the cell, and in the cell taken inside its
// outline, whatever the learner and the scale; and every text inside the picture, apart.
TEST(Picture, EveryNumberStandsInsideItsCellAndEveryTextInsideThePicture) {
    for (const auto& [second, blocks] :
         {std::pair{1767225702u, 10}, std::pair{1767225600u, 1}, std::pair{7u, 3}}) {
        const std::unique_ptr<Learner> learner = trainedLearner(second, blocks);
        const std::vector<GameNow> games = testGamesNow(learner->pool, learner->cellTables);
        for (const ScoreScale scale : {ScoreScale::OwnBoard, ScoreScale::Fixed}) {
            const std::vector<support::XmlElement> elements =
                support::xmlElements(gamesSvg(second, blocks, games, scale));
            // The cell taken enters twice, by its shaded rectangle and by its outline, so its
            // texts have to fit within both.
            std::vector<support::Box> cells;
            for (const support::XmlElement& rect : elements) {
                if (rect.name == "rect" && rect.attribute("class") == "score") {
                    cells.push_back(rectBox(rect));
                } else if (rect.name == "rect" && rect.attribute("class") == "taken") {
                    // Inside the outline: its stroke stands half outside the rectangle.
                    cells.push_back(rectBox(rect, rect.number("stroke-width") / 2));
                }
            }
            std::size_t inCells = 0;
            for (const auto& [box, words] : support::textBoxes(elements)) {
                // The middle of a text decides which cell it belongs to. A text that sticks out of
                // its cell is thus still matched to it and fails the check, where a test of the
                // whole box would pass it over.
                const double x = (box.left + box.right) / 2;
                const double y = (box.top + box.bottom) / 2;
                for (const support::Box& cell : cells) {
                    if (x > cell.left && x < cell.right && y > cell.top && y < cell.bottom) {
                        ++inCells;
                        EXPECT_TRUE(cell.holds(box)) << words << " at " << box.left;
                    }
                }
            }
            // A board with 5 empty cells gives 6 boxes and 12 hits, because the two texts of the
            // cell taken are counted in its rectangle and again in its outline.
            EXPECT_EQ(inCells, 2 * cells.size()) << "a score and an outcome in each box";
            EXPECT_EQ(support::textLayoutProblem(elements), "");
        }
    }
}

// The labels of the lines that mark where an answer stays stand inside the picture and
// clear of both lines, wherever the lines fall.
TEST(Picture, TheTimelinesLabelsStandClearOfItsLines) {
    for (const auto& [second, blocks] : {std::pair{1767225702u, 10}, std::pair{1767225702u, 40},
                                         std::pair{1767225600u, 25}, std::pair{7u, 3}}) {
        const Timeline timeline = timelineOf(second, blocks);
        const std::vector<support::XmlElement> elements =
            support::xmlElements(timelineSvg(second, timeline.rows));
        std::vector<double> lines;
        for (const support::XmlElement& line : elements) {
            if (line.name == "line" && line.attribute("class") == "kept") {
                // The lines are taken as upright, so x1 alone places each of them.
                lines.push_back(line.number("x1"));
            }
        }
        ASSERT_EQ(lines.size(), 2u);
        for (const auto& [box, words] : support::textBoxes(elements)) {
            if (words.find(" from block ") == std::string::npos) {
                continue;
            }
            // Each label has to clear both lines, not just its own, by at least one unit: with a
            // line at 100, it ends at 99 or before, or starts at 101 or after.
            for (const double x : lines) {
                EXPECT_FALSE(x > box.left - 1 && x < box.right + 1)
                    << "'" << words << "' of " << blocks << " blocks crosses the line at " << x;
            }
        }
        EXPECT_EQ(support::textLayoutProblem(elements), "");
    }
}

}  // namespace
}  // namespace ttt::explain
