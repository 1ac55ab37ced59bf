#include "explain/games_now.h"

#include <gtest/gtest.h>

#include "driver/moves.h"
#include "driver/training.h"
#include "game/judge.h"
#include "game/minimax.h"

namespace ttt::explain {
namespace {

// Each game now is the test game as the learner and the teacher would play it: every move
// of the learner's its greedy move, every answer the teacher's reply, to the end.
TEST(GamesNow, AreTheTestGamesAsTheyWouldGo) {
    const std::unique_ptr<Learner> learner = trainedLearner(1767225702, 10);
    const std::unique_ptr<Learner> plain = trainedLearner(1767225702, 10);
    const std::vector<GameNow> games = testGamesNow(learner->pool, learner->cellTables);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].opening, testGameOpening(1));
    EXPECT_EQ(games[1].opening, EmptyBoard);
    for (const GameNow& game : games) {
        Board board = game.opening;
        std::size_t cell = game.opening == EmptyBoard ? 0 : 1;
        for (const MoveNow& move : game.moves) {
            ASSERT_EQ(move.position, board);
            const BoardCell taken = greedyCellOn(*plain, board);
            EXPECT_EQ(toBoard(move.choice.taken), taken);
            EXPECT_EQ(game.cells[cell++], move.choice.taken);
            board = withMark(board, taken, MarkLearner);
            if (judge(board) == ResultOpen) {
                ASSERT_TRUE(move.answer);
                EXPECT_EQ(toBoard(*move.answer), teacherReplyCell(board));
                EXPECT_EQ(game.cells[cell++], *move.answer);
                board = withMark(board, *move.answer, MarkTeacher);
            } else {
                EXPECT_FALSE(move.answer);
            }
        }
        EXPECT_EQ(board, game.end);
        EXPECT_NE(judge(game.end), ResultOpen);
        EXPECT_EQ(cell, game.cells.size());
    }
}

}  // namespace
}  // namespace ttt::explain
