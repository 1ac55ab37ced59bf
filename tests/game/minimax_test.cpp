#include "game/minimax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "game/judge.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::forEachChild;
using support::otherPlayer;

TEST(Minimax, ScoresFinishedAndForcedPositions) {
    EXPECT_EQ(maxValue(boardFromRows("CCC", "AA.", "...")), ScoreTeacherWin);
    EXPECT_EQ(minValue(boardFromRows("AAA", "CC.", "C..")), ScoreLearnerWin);
    EXPECT_EQ(maxValue(boardFromRows("CAC", "CAA", "ACC")), ScoreDraw);
    EXPECT_EQ(minValue(EmptyBoard), ScoreDraw) << "perfect play draws";
    EXPECT_EQ(maxValue(boardFromRows("A..", "CC.", "A..")), ScoreTeacherWin);
}

void collectPositions(const Board& board, Mark mover, std::set<Board>& positions) {
    if (!positions.insert(board).second || judge(board) != ResultOpen) {
        return;
    }
    forEachChild(board, mover, [&](const Board& child, int) {
        collectPositions(child, otherPlayer(mover), positions);
    });
}

TEST(Minimax, ScoresEveryReachablePositionAsPlainMinimaxDoes) {
    std::set<Board> positions;
    collectPositions(EmptyBoard, MarkTeacher, positions);
    collectPositions(EmptyBoard, MarkLearner, positions);
    support::PlainMinimax plain;
    for (const Board& board : positions) {
        ASSERT_EQ(maxValue(board), plain.value(board, MarkTeacher));
        ASSERT_EQ(minValue(board), plain.value(board, MarkLearner));
    }
}

// The teacher's reply on every open position of a game with the teacher to move, the
// positions of a few empty cells among them, which the search values in closed form: the
// first cell in board-index order of the best plain minimax score.
TEST(Minimax, RepliesOnEveryOpenPositionAsPlainMinimaxDoes) {
    std::set<Board> positions;
    collectPositions(EmptyBoard, MarkTeacher, positions);
    collectPositions(EmptyBoard, MarkLearner, positions);
    support::PlainMinimax plain;
    std::size_t replies = 0;
    for (const Board& board : positions) {
        const int teachers = support::countMarks(board, MarkTeacher);
        const int learners = support::countMarks(board, MarkLearner);
        // The teacher moves when it has no more marks than the learner and one opened.
        if (judge(board) != ResultOpen || teachers > learners) {
            continue;
        }
        int best = -1;
        float bestValue = -1e10f;
        forEachChild(board, MarkTeacher, [&](const Board& child, int cell) {
            const float value = plain.value(child, MarkLearner);
            if (value > bestValue) {
                bestValue = value;
                best = cell;
            }
        });
        ASSERT_EQ(teacherReplyCell(board).index, best);
        ++replies;
    }
    EXPECT_EQ(replies, 2423u) << "the open positions with the teacher to move";
}

}  // namespace
}  // namespace ttt
