/*
 * Tests the teacher's single replies, the scores behind them, and its play through whole games.
 * teacherMove changes the board inside a Learner, so the tests set that board, call it, and find
 * the reply with changedCell. The scores are compared with plainValue, a memoized minimax that
 * asks judge about each position. playOut then branches on every learner move but follows only the
 * teacher's actual reply, so a single loss anywhere in that tree fails the test.
 */
#include "game/teacher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "driver/learner.h"
#include "game/judge.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::forEachChild;
using support::otherPlayer;
using support::QuietLearner;

// The one cell that differs between two boards, or -1 unless exactly one does.
int changedCell(const Board& before, const Board& after) {
    int changed = -1;
    for (int k = 0; k < CellCount; ++k) {
        if (before[k] != after[k]) {
            // A second difference ends the search with -1, the same answer as for equal boards, so
            // a caller sees both a missing move and a double move as a failure.
            if (changed >= 0) {
                return -1;
            }
            changed = k;
        }
    }
    return changed;
}

TEST(Teacher, RepliesWithTheLowestIndexOfTheBestScore) {
    struct Case {
        const char* what;
        Board board;
        int reply;
    };
    // The rows are written as seen, but cells are numbered down the columns: index = 3 * column +
    // row. The third character of the first row is therefore cell 6, and the first of the third
    // row is cell 2.
    const Case cases[] = {
        {"learner opens in corner 0", boardFromRows("A..", "...", "..."), 4},
        {"learner opens in corner 2", boardFromRows("...", "...", "A.."), 4},
        {"learner opens in corner 6", boardFromRows("..A", "...", "..."), 4},
        {"learner opens in corner 8", boardFromRows("...", "...", "..A"), 4},
        {"learner opens in the centre: every corner draws", boardFromRows("...", ".A.", "..."), 0},
        {"learner opens at 1", boardFromRows("...", "A..", "..."), 0},
        {"learner opens at 3", boardFromRows(".A.", "...", "..."), 0},
        {"learner opens at 5", boardFromRows("...", "...", ".A."), 2},
        {"learner opens at 7", boardFromRows("...", "..A", "..."), 1},
        {"centre opening, learner at 0", boardFromRows("A..", ".C.", "..."), 1},
        {"centre opening, learner at 1", boardFromRows("...", "AC.", "..."), 0},
        {"centre opening, learner at 2", boardFromRows("...", ".C.", "A.."), 0},
        {"centre opening, learner at 3", boardFromRows(".A.", ".C.", "..."), 0},
        {"centre opening, learner at 5", boardFromRows("...", ".C.", ".A."), 0},
        {"centre opening, learner at 6", boardFromRows("..A", ".C.", "..."), 0},
        {"centre opening, learner at 7", boardFromRows("...", ".CA", "..."), 0},
        {"centre opening, learner at 8", boardFromRows("...", ".C.", "..A"), 0},
        {"a forced win at 3 comes before the immediate win at 7",
         boardFromRows("A..", "CC.", "A.."), 3},
        {"blocks the learner's line when all else loses", boardFromRows("AA.", ".C.", "..."), 6},
        {"completes its own line at the lowest winning index", boardFromRows("CA.", "CA.", "..."),
         2},
    };
    QuietLearner quiet;
    // One learner serves all the cases. Its board is replaced before each move, while its output
    // gathers, so the check after the loop covers every case.
    for (const Case& c : cases) {
        quiet.learner.board = c.board;
        teacherMove(quiet.learner);
        EXPECT_EQ(changedCell(c.board, quiet.learner.board), c.reply) << c.what;
        EXPECT_EQ(quiet.learner.board[c.reply], MarkTeacher) << c.what;
    }
    EXPECT_EQ(quiet.out.str(), "") << "no display flag is set";
}

// The first three boards are finished, so their scores need no search. In the last, the teacher
// holds cells 1 and 4 and can complete the middle row at 7.
TEST(Teacher, ScoresFinishedAndForcedPositions) {
    EXPECT_EQ(maxValue(boardFromRows("CCC", "AA.", "...")), ScoreTeacherWin);
    EXPECT_EQ(minValue(boardFromRows("AAA", "CC.", "C..")), ScoreLearnerWin);
    EXPECT_EQ(maxValue(boardFromRows("CAC", "CAA", "ACC")), ScoreDraw);
    EXPECT_EQ(minValue(EmptyBoard), ScoreDraw) << "perfect play draws";
    EXPECT_EQ(maxValue(boardFromRows("A..", "CC.", "A..")), ScoreTeacherWin);
}

// Minimax as the rules state it, judging every position, with a memo so that the whole
// tree stays cheap to walk.
float plainValue(const Board& board, Mark mover, std::map<std::pair<Board, Mark>, float>& memo) {
    switch (judge(board)) {
        case ResultTeacherWins:
            return 10.0f;
        case ResultLearnerWins:
            return -10.0f;
        case ResultDraw:
            return 0.0f;
        case ResultOpen:
            break;
    }
    // The memo is asked only after judge, so it holds open positions alone. Its key needs the
    // mover, since the same board can be worth different scores to the two sides.
    if (const auto known = memo.find({board, mover}); known != memo.end()) {
        return known->second;
    }
    // The start lies beyond every score, from -10 to 10, so the first child always replaces it.
    float best = mover == MarkTeacher ? -1e10f : 1e10f;
    forEachChild(board, mover, [&](const Board& child, int) {
        const float value = plainValue(child, otherPlayer(mover), memo);
        best = mover == MarkTeacher ? std::max(best, value) : std::min(best, value);
    });
    return memo[{board, mover}] = best;
}

void collectPositions(const Board& board, Mark mover, std::set<Board>& positions) {
    // The insert comes before the verdict, so finished boards are collected too, though not
    // expanded.
    if (!positions.insert(board).second || judge(board) != ResultOpen) {
        return;
    }
    forEachChild(board, mover, [&](const Board& child, int) {
        collectPositions(child, otherPlayer(mover), positions);
    });
}

TEST(Teacher, ScoresEveryReachablePositionAsPlainMinimaxDoes) {
    std::set<Board> positions;
    collectPositions(EmptyBoard, MarkTeacher, positions);
    collectPositions(EmptyBoard, MarkLearner, positions);
    // The memo lives across the whole loop, so each board reuses the values found for earlier
    // ones.
    std::map<std::pair<Board, Mark>, float> memo;
    for (const Board& board : positions) {
        // Each board is valued with either side to move, whatever its counts of marks say about
        // the turn.
        ASSERT_EQ(maxValue(board), plainValue(board, MarkTeacher, memo));
        ASSERT_EQ(minValue(board), plainValue(board, MarkLearner, memo));
    }
}

// Plays every sequence of learner moves against the teacher; the learner may move
// anywhere, the teacher answers each move once.
void playOut(Learner& learner, const Board& board, int& games) {
    forEachChild(board, MarkLearner, [&](const Board& afterLearner, int) {
        const GameResult result = judge(afterLearner);
        ASSERT_NE(result, ResultLearnerWins) << "the teacher lost";
        // The learner's win is ruled out above, so a game that ends here is a draw on a full
        // board.
        if (result != ResultOpen) {
            ++games;
            return;
        }
        learner.board = afterLearner;
        teacherMove(learner);
        const int reply = changedCell(afterLearner, learner.board);
        // This must come before the two checks below, which use reply as an index and could not
        // take -1.
        ASSERT_GE(reply, 0) << "exactly one cell changes";
        ASSERT_EQ(afterLearner[reply], MarkEmpty);
        ASSERT_EQ(learner.board[reply], MarkTeacher);
        if (judge(learner.board) != ResultOpen) {
            ++games;
            return;
        }
        // The copy is needed: deeper calls overwrite learner.board, while forEachChild in the next
        // playOut still reads the board it was given by reference.
        const Board afterTeacher = learner.board;
        playOut(learner, afterTeacher, games);
    });
}

TEST(Teacher, NeverLosesWhicheverSideOpens) {
    QuietLearner quiet;
    int learnerOpens = 0;
    playOut(quiet.learner, EmptyBoard, learnerOpens);
    Board centre{};
    centre[4] = MarkTeacher;
    int teacherOpens = 0;
    playOut(quiet.learner, centre, teacherOpens);
    // Without a finished game the walk would have proved nothing, so both counts must be above
    // zero.
    EXPECT_GT(learnerOpens, 0);
    EXPECT_GT(teacherOpens, 0);
}

}  // namespace
}  // namespace ttt
