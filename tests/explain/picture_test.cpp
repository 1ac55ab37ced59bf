#include "explain/picture.h"

#include <gtest/gtest.h>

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
        const std::size_t from = svg.find("points=\"", at) + 8;
        EXPECT_EQ(occurrences(svg.substr(from, svg.find('"', from) - from), ","), 6u) << curve;
    }
    EXPECT_EQ(occurrences(svg, "class=\"kept\""), 2u);
    const std::string single = timelineSvg(1767225702, {timeline.rows.front()});
    EXPECT_EQ(support::xmlProblem(single), "") << "a single block";
    EXPECT_EQ(occurrences(single, "<circle "), 4u) << "a single block draws each figure's point";
}

}  // namespace
}  // namespace ttt::explain
