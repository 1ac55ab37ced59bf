#include "explain/advice.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace ttt::explain {
namespace {

using support::boardFromRows;

TEST(Advice, GivesEveryEmptyCellItsOutcomeForTheSideToMove) {
    for (const auto& [board, mover] :
         {std::pair{EmptyBoard, MarkTeacher},
          std::pair{boardFromRows("...", ".C.", "..."), MarkLearner},
          std::pair{boardFromRows("A..", ".C.", "..A"), MarkTeacher}}) {
        const std::vector<CellAdvice> advice = adviceOn(board, mover);
        std::vector<TableCell> cells;
        for (const CellAdvice& cell : advice) {
            cells.push_back(cell.cell);
            EXPECT_EQ(cell.outcome, support::plainOutcome(board, toBoard(cell.cell), mover));
        }
        const CellList<TableCell> empty = emptyCellsInTableOrder(board);
        EXPECT_EQ(cells, std::vector<TableCell>(empty.begin(), empty.end()));
    }
}

// The learner's edge after the teacher's centre throws the draw away; its forced block after
// it throws nothing more, as the game is lost by then.
TEST(Advice, FindsTheMovesThatThrewAWinOrADrawAway) {
    Game game(MarkTeacher);
    for (const int t : {4, 1, 0, 8, 2}) {  // C b2, A b1, C a1, A c3 (forced), C c1
        game.play(TableCell(t));
    }
    const std::vector<ThrownMove> thrown = thrownMoves(game, MarkLearner);
    ASSERT_EQ(thrown.size(), 1u);
    EXPECT_EQ(thrown[0].taken, TableCell(1));
    EXPECT_EQ(thrown[0].position, boardFromRows("...", ".C.", "..."));
    EXPECT_EQ(thrown[0].best, OutcomeDraw);
    EXPECT_EQ(thrown[0].got, OutcomeLoss);
    // A missed win: the learner may complete a1 b1 c1 and plays elsewhere.
    Game missed(MarkLearner, boardFromRows("AA.", "CC.", "..."));
    missed.play(TableCell(8));
    const std::vector<ThrownMove> lost = thrownMoves(missed, MarkLearner);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].best, OutcomeWin);
}

}  // namespace
}  // namespace ttt::explain
