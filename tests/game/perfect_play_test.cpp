/*
 * Compares perfectOutcome and bestOutcome with the outcomes of a plain minimax. everyPosition
 * first gathers the open positions with their movers; the test then tries each move of each
 * position, and the best of the plain outcomes is what bestOutcome must return. The fixed boards
 * at the end pin outcomes without the plain search.
 */
#include "game/perfect_play.h"

#include <gtest/gtest.h>

#include <set>

#include "game/judge.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;

// Every open position of a game, with the side to move, reached from the empty board with
// either side opening.
void everyPosition(const Board& board, Mark mover, std::set<std::pair<Board, Mark>>& seen) {
    // The mover is part of the key because a board can come up with either side to move, as the
    // empty board does here. Finished boards are turned away before the insert, so none enters the
    // set.
    if (judge(board) != ResultOpen || !seen.insert({board, mover}).second) {
        return;
    }
    support::forEachChild(board, mover, [&](const Board& child, int) {
        everyPosition(child, support::otherPlayer(mover), seen);
    });
}

TEST(PerfectPlay, EveryMoveOfEveryPositionHasTheOutcomeOfPlainMinimaxForItsMover) {
    std::set<std::pair<Board, Mark>> positions;
    everyPosition(EmptyBoard, MarkTeacher, positions);
    everyPosition(EmptyBoard, MarkLearner, positions);
    for (const auto& position : positions) {
        const Board& board = position.first;
        const Mark mover = position.second;
        // Taking the maximum needs a loss to be the lowest Outcome and a win the highest.
        Outcome best = OutcomeLoss;
        support::forEachChild(board, mover, [&](const Board&, int cell) {
            const Outcome expected = support::plainOutcome(board, BoardCell(cell), mover);
            ASSERT_EQ(perfectOutcome(board, BoardCell(cell), mover), expected);
            best = std::max(best, expected);
        });
        ASSERT_EQ(bestOutcome(board, mover), best);
    }
    // Cells are numbered down the columns: 1 is the middle of the left edge, 0 the top left
    // corner.
    EXPECT_EQ(perfectOutcome(boardFromRows("...", ".C.", "..."), BoardCell(1), MarkLearner),
              OutcomeLoss)
        << "the centre opening answered on an edge loses";
    EXPECT_EQ(perfectOutcome(boardFromRows("...", ".C.", "..."), BoardCell(0), MarkLearner),
              OutcomeDraw)
        << "and in a corner draws";
    EXPECT_EQ(perfectOutcome(boardFromRows("AA.", "CC.", "C.."), BoardCell(6), MarkLearner),
              OutcomeWin);
    EXPECT_EQ(perfectOutcome(boardFromRows("AA.", "CC.", "..."), BoardCell(7), MarkTeacher),
              OutcomeWin);
}

}  // namespace
}  // namespace ttt
