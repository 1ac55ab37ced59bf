#include "game/teacher.h"

#include <gtest/gtest.h>

#include "driver/learner.h"
#include "game/judge.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::QuietLearner;

// The one cell that differs between two boards, or -1 unless exactly one does.
int changedCell(const Board& before, const Board& after) {
    int changed = -1;
    for (int k = 0; k < CellCount; ++k) {
        if (before[k] != after[k]) {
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
    for (const Case& c : cases) {
        quiet.learner.board = c.board;
        teacherMove(quiet.learner);
        EXPECT_EQ(changedCell(c.board, quiet.learner.board), c.reply) << c.what;
        EXPECT_EQ(quiet.learner.board[c.reply], MarkTeacher) << c.what;
    }
    EXPECT_EQ(quiet.out.str(), "") << "no display flag is set";
}

TEST(Teacher, ScoresFinishedAndForcedPositions) {
    EXPECT_EQ(maxValue(boardFromRows("CCC", "AA.", "...")), ScoreTeacherWin);
    EXPECT_EQ(minValue(boardFromRows("AAA", "CC.", "C..")), ScoreLearnerWin);
    EXPECT_EQ(maxValue(boardFromRows("CAC", "CAA", "ACC")), ScoreDraw);
    EXPECT_EQ(minValue(EmptyBoard), ScoreDraw) << "perfect play draws";
    EXPECT_EQ(maxValue(boardFromRows("A..", "CC.", "A..")), ScoreTeacherWin);
}

// Plays every sequence of learner moves against the teacher; the learner may move
// anywhere, the teacher answers each move once.
void playOut(Learner& learner, const Board& board, int& games) {
    for (int k = 0; k < CellCount; ++k) {
        if (board[k] != MarkEmpty) {
            continue;
        }
        Board afterLearner = board;
        afterLearner[k] = MarkLearner;
        const GameResult result = judge(afterLearner);
        ASSERT_NE(result, ResultLearnerWins) << "the teacher lost";
        if (result != ResultOpen) {
            ++games;
            continue;
        }
        learner.board = afterLearner;
        teacherMove(learner);
        const int reply = changedCell(afterLearner, learner.board);
        ASSERT_GE(reply, 0) << "exactly one cell changes";
        ASSERT_EQ(afterLearner[reply], MarkEmpty);
        ASSERT_EQ(learner.board[reply], MarkTeacher);
        if (judge(learner.board) != ResultOpen) {
            ++games;
            continue;
        }
        const Board afterTeacher = learner.board;
        playOut(learner, afterTeacher, games);
    }
}

TEST(Teacher, NeverLosesWhicheverSideOpens) {
    QuietLearner quiet;
    int learnerOpens = 0;
    playOut(quiet.learner, EmptyBoard, learnerOpens);
    Board centre{};
    centre[4] = MarkTeacher;
    int teacherOpens = 0;
    playOut(quiet.learner, centre, teacherOpens);
    EXPECT_GT(learnerOpens, 0);
    EXPECT_GT(teacherOpens, 0);
}

}  // namespace
}  // namespace ttt
