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

}  // namespace
}  // namespace ttt
