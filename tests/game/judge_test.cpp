/*
 * Checks judge, which tells from a board alone whether the game is open, drawn or won, in four
 * ways: on single lines, on every filling of the board against a plain loop over Lines, on a table
 * of chosen positions, and on a walk of the whole game tree, whose totals are known. The second
 * also checks markCellsOf, which turns a board into a set of cells for each mark.
 */
#include "game/judge.h"

#include <gtest/gtest.h>

#include <set>

#include "game/cell_set.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;

TEST(Judge, EveryLineOfEitherMarkWinsAndTwoOfThreeStayOpen) {
    for (const Mark mark : {MarkTeacher, MarkLearner}) {
        for (const auto& line : support::Lines) {
            Board board{};
            board[line[0]] = mark;
            board[line[1]] = mark;
            EXPECT_EQ(judge(board), ResultOpen) << "two of line " << line[0] << line[1] << line[2];
            board[line[2]] = mark;
            // The cast relies on a winner's result having the same numeric value as its mark.
            EXPECT_EQ(judge(board), static_cast<GameResult>(mark))
                << "line " << line[0] << line[1] << line[2];
        }
    }
}

// On every board, lines of both marks included, the judge says what the first complete
// line in its order says, or whether the board is full; and the marks' cells, gathered
// from the bytes at once, are the cells that hold each mark.
TEST(Judge, EveryBoardIsJudgedByItsFirstCompleteLine) {
    forEveryBoard([](int number, const Board& board, const std::array<int, MarkCount>&) {
        GameResult expected = isFull(board) ? ResultDraw : ResultOpen;
        for (const Line& line : Lines) {
            const std::uint8_t mark = board[line[0]];
            // Three empty cells are equal too, so an empty first cell must be ruled out.
            if (mark != MarkEmpty && board[line[1]] == mark && board[line[2]] == mark) {
                expected = static_cast<GameResult>(mark);
                // Stopping here matters on boards with lines of both marks: the earlier one in
                // Lines decides.
                break;
            }
        }
        ASSERT_EQ(judge(board), expected) << "board " << number;
        const auto cellsHolding = [&](Mark mark) {
            CellSet cells = 0;
            for (int k = 0; k < CellCount; ++k) {
                // Bit k stands for board index k: a mark on cells 0 and 4 gives 1 + 16 = 17.
                cells |= static_cast<CellSet>(board[static_cast<std::size_t>(k)] == mark) << k;
            }
            return cells;
        };
        const MarkCells cells = markCellsOf(board);
        ASSERT_EQ(cells.teacher, cellsHolding(MarkTeacher)) << "board " << number;
        ASSERT_EQ(cells.learner, cellsHolding(MarkLearner)) << "board " << number;
    });
}

TEST(Judge, PositionsOfNote) {
    struct Case {
        const char* what;
        Board board;
        GameResult expected;
    };
    const Case cases[] = {
        {"empty board", boardFromRows("...", "...", "..."), ResultOpen},
        {"full board without a line", boardFromRows("CAC", "CAA", "ACC"), ResultDraw},
        {"full board whose last move made a line", boardFromRows("CAC", "ACA", "ACC"),
         ResultTeacherWins},
        {"full board with the learner's line", boardFromRows("AAA", "CCA", "ACC"),
         ResultLearnerWins},
        {"one empty cell and no line", boardFromRows("CAC", "CA.", "ACA"), ResultOpen},
        {"mixed marks never make a line", boardFromRows("CAC", "...", "..."), ResultOpen},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(judge(c.board), c.expected) << c.what;
    }
}

// Walks every game from the empty board, as a perft count does, and compares the totals
// with the published ones for tic-tac-toe.
struct TreeCount {
    long positions = 0;
    // The first player is the teacher, as the walk is started with its mark.
    long firstPlayerWins = 0;
    long secondPlayerWins = 0;
    long draws = 0;
    std::set<Board> distinct;
};

void walk(const Board& board, Mark mover, TreeCount& count) {
    // Counted before judging, so finished boards are included, and once for each order of moves
    // that leads here: marks placed at 0, 1, 2 and at 2, 1, 0 make two positions but one distinct
    // board.
    ++count.positions;
    count.distinct.insert(board);
    switch (judge(board)) {
        case ResultTeacherWins:
            ++count.firstPlayerWins;
            return;
        case ResultLearnerWins:
            ++count.secondPlayerWins;
            return;
        case ResultDraw:
            ++count.draws;
            return;
        case ResultOpen:
            break;
    }
    support::forEachChild(board, mover, [&](const Board& child, int) {
        walk(child, support::otherPlayer(mover), count);
    });
}

TEST(Judge, WholeGameTreeMatchesThePublishedTotals) {
    TreeCount count;
    walk(EmptyBoard, MarkTeacher, count);
    EXPECT_EQ(count.positions, 549'946);
    // Each game ends in exactly one of three ways: 131,184 + 77,904 + 46,080 = 255,168.
    EXPECT_EQ(count.firstPlayerWins + count.secondPlayerWins + count.draws, 255'168);
    EXPECT_EQ(count.firstPlayerWins, 131'184);
    EXPECT_EQ(count.secondPlayerWins, 77'904);
    EXPECT_EQ(count.draws, 46'080);
    EXPECT_EQ(count.distinct.size(), 5'478u);
}

}  // namespace
}  // namespace ttt
