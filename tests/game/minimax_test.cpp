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
    if (const auto known = memo.find({board, mover}); known != memo.end()) {
        return known->second;
    }
    float best = mover == MarkTeacher ? -1e10f : 1e10f;
    forEachChild(board, mover, [&](const Board& child, int) {
        const float value = plainValue(child, otherPlayer(mover), memo);
        best = mover == MarkTeacher ? std::max(best, value) : std::min(best, value);
    });
    return memo[{board, mover}] = best;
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
    std::map<std::pair<Board, Mark>, float> memo;
    for (const Board& board : positions) {
        ASSERT_EQ(maxValue(board), plainValue(board, MarkTeacher, memo));
        ASSERT_EQ(minValue(board), plainValue(board, MarkLearner, memo));
    }
}

}  // namespace
}  // namespace ttt
