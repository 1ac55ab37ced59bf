/*
 * Checks a game's record of moves, its endings, its start from a given position, and the loop that
 * plays two movers against each other. Moves are given as table cells, counted along the rows from
 * 0, and boards are compared with ones drawn as rows, where A is the learner's mark and C the
 * teacher's. A last test sets the two orders of listing empty cells side by side.
 */
#include "game/game.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/minimax.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;

TEST(Game, KeepsEveryMoveInTurnWithTheBoardAfterIt) {
    Game game(MarkLearner);
    EXPECT_EQ(game.board(), EmptyBoard);
    EXPECT_EQ(game.toMove(), MarkLearner);
    // The learner takes b2, the teacher a1 and the learner c3: play is given no mark, and the turn
    // passes by itself.
    for (const int t : {4, 0, 8}) {
        game.play(TableCell(t));
    }
    ASSERT_EQ(game.moves().size(), 3u);
    EXPECT_EQ(game.boardAfter(0), EmptyBoard);
    // boardAfter takes a number of moves, so 0 is the start, while moverOf takes the index of a
    // move, so 1 is the second.
    EXPECT_EQ(game.boardAfter(1), boardFromRows("...", ".A.", "..."));
    EXPECT_EQ(game.boardAfter(2), boardFromRows("C..", ".A.", "..."));
    EXPECT_EQ(game.board(), boardFromRows("C..", ".A.", "..A"));
    EXPECT_EQ(game.moverOf(1), MarkTeacher);
    EXPECT_EQ(game.toMove(), MarkTeacher);
    EXPECT_EQ(game.result(), ResultOpen);
    game.takeBack();
    EXPECT_EQ(game.board(), boardFromRows("C..", ".A.", "..."));
    EXPECT_EQ(game.toMove(), MarkLearner);
    // Giving up is kept apart from ending: the board is still open, so the game is abandoned but
    // not over.
    game.abandon();
    EXPECT_TRUE(game.abandoned());
    EXPECT_FALSE(game.over());
}

TEST(Game, EndsWithALineOrAFullBoard) {
    struct Case {
        Mark first;
        std::vector<int> moves;  // table cells
        GameResult result;
    };
    // The same five moves complete the top row for whichever side opens, so the winner follows
    // from the first mover alone. The third case fills all nine cells without a line.
    const Case cases[] = {
        {MarkTeacher, {0, 3, 1, 4, 2}, ResultTeacherWins},
        {MarkLearner, {0, 3, 1, 4, 2}, ResultLearnerWins},
        {MarkTeacher, {4, 0, 8, 2, 1, 7, 3, 5, 6}, ResultDraw},
    };
    for (const Case& c : cases) {
        Game game(c.first);
        for (const int t : c.moves) {
            game.play(TableCell(t));
        }
        EXPECT_EQ(game.result(), c.result);
        EXPECT_TRUE(game.over());
    }
}

TEST(Game, StartsFromAnyPositionWithEitherSideToMove) {
    const Board opening = boardFromRows("...", ".C.", "...");
    // The side to move is taken as given and not worked out from the marks on the board.
    Game game(MarkLearner, opening);
    EXPECT_EQ(game.board(), opening);
    game.play(TableCell(0));
    EXPECT_EQ(game.board(), boardFromRows("A..", ".C.", "..."));
    // A restart goes back to the empty board, not to the position the game was started from.
    game.restart(MarkTeacher);
    EXPECT_EQ(game.board(), EmptyBoard);
    EXPECT_TRUE(game.moves().empty());
    EXPECT_EQ(game.toMove(), MarkTeacher);
}

// playOn plays each side by its mover until the game ends, or until a mover has no move to
// give: a person who has not chosen.
TEST(PlayOn, PlaysEachSideByItsMoverUntilTheEndOrAMoverWithoutAMove) {
    // The mover below refers to this list and uses it up, so refilling it lets the same mover
    // carry on.
    std::vector<int> given = {4, 8};
    MoverOf person([&](const Board&, Mark mark) -> std::optional<TableCell> {
        // Each mover checks the mark it is asked for, which shows that playOn takes the teacher's
        // mover first and the learner's second.
        EXPECT_EQ(mark, MarkTeacher);
        if (given.empty()) {
            return std::nullopt;
        }
        const int cell = given.front();
        given.erase(given.begin());
        return TableCell(cell);
    });
    MoverOf firstEmpty([](const Board& board, Mark mark) -> std::optional<TableCell> {
        EXPECT_EQ(mark, MarkLearner);
        return emptyCellsInTableOrder(board)[0];
    });
    Game game(MarkTeacher);
    // The teacher plays b2, the learner a1, the teacher c3 and the learner b1; then the list is
    // empty and the loop stops with the teacher still to move.
    EXPECT_EQ(playOn(game, person, firstEmpty), ResultOpen);
    EXPECT_EQ(game.board(), boardFromRows("AA.", ".C.", "..C")) << "two moves each, then none";
    given = {2};
    // The game goes on from where it stopped: the teacher takes c1, the learner a2, and the person
    // again has no move.
    EXPECT_EQ(playOn(game, person, firstEmpty), ResultOpen);
    TeacherMover teacher;
    const GameResult result = playOn(game, teacher, firstEmpty);
    EXPECT_TRUE(game.over());
    EXPECT_EQ(result, game.result());
}

TEST(EmptyCells, ListsTheEmptyCellsInEitherOrder) {
    const Board board = boardFromRows("C.A", ".C.", "A..");
    std::vector<int> byBoard;
    for (const BoardCell cell : emptyCells(board)) {
        byBoard.push_back(cell.index);
    }
    std::vector<int> byTable;
    for (const TableCell cell : emptyCellsInTableOrder(board)) {
        byTable.push_back(cell.index);
    }
    // Board indices run down the columns, table indices along the rows.
    EXPECT_EQ(byBoard, (std::vector<int>{1, 3, 5, 7, 8}));
    EXPECT_EQ(byTable, (std::vector<int>{1, 3, 5, 7, 8}));
    // The empty cells of the first board mirror each other across the diagonal from a1 to c3, so
    // both orders read alike there. This board tells them apart: c1 is table cell 2 but board cell
    // 6.
    const Board other = boardFromRows("CC.", "...", "A..");
    std::vector<int> table;
    for (const TableCell cell : emptyCellsInTableOrder(other)) {
        table.push_back(cell.index);
    }
    std::vector<int> board2;
    for (const BoardCell cell : emptyCells(other)) {
        board2.push_back(cell.index);
    }
    EXPECT_EQ(table, (std::vector<int>{2, 3, 4, 5, 7, 8}));
    EXPECT_EQ(board2, (std::vector<int>{1, 4, 5, 6, 7, 8}));
    // A full board gives an empty list.
    EXPECT_TRUE(emptyCells(boardFromRows("CAC", "CAA", "ACA")).empty());
}

}  // namespace
}  // namespace ttt
