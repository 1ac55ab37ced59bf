/*
 * Checks the list of draws the learner throws away against the teacher by working it out a second
 * time. The positions met in the test openings are walked again, the learner's greedy cell is
 * judged by plain minimax, and the count, the order and the cells named as keeping the draw are
 * compared with the policy's.
 */
#include "explain/policy.h"

#include <gtest/gtest.h>

#include "driver/training.h"
#include "explain/games_now.h"
#include "game/positions.h"
#include "learning/greedy_move.h"
#include "subjects/encoding.h"
#include "support/fixtures.h"

namespace ttt::explain {
namespace {

TEST(Policy, ListsTheDrawsThrownAwayFewestMarksFirst) {
    const std::unique_ptr<Learner> trained = trainedLearner(1767225600, 10);
    Learner& learner = *trained;
    const Policy policy = policyAgainstTeacher(learner.pool, learner.cellTables);
    const std::vector<Board> met = positionsMetAgainstTeacher(testOpenings());
    EXPECT_EQ(policy.positions, met.size());
    const auto outcome = [](const Board& position, BoardCell cell) {
        return support::plainOutcome(position, cell, MarkLearner);
    };
    std::size_t lost = 0;
    for (const Board& position : met) {
        // The choice below reads the pool's values, so the pool has to be encoded for this
        // position first; otherwise it would answer for the position before.
        encodeBoard(position, learner.pool);
        const BoardCell taken =
            toBoard(chooseGreedyCell(position, learner.cellTables, learner.pool.values()));
        bool drawKept = false;
        // One cell that does not lose is enough, be it a draw or a win. A position where every
        // cell loses has nothing to throw away and is not counted.
        support::forEachChild(position, MarkLearner, [&](const Board&, int cell) {
            drawKept = drawKept || outcome(position, BoardCell(cell)) != OutcomeLoss;
        });
        lost += drawKept && outcome(position, taken) == OutcomeLoss;
    }
    EXPECT_EQ(policy.lostDraws.size(), lost);
    // Starting at 1 compares neighbours and does nothing for an empty list.
    for (std::size_t i = 1; i < policy.lostDraws.size(); ++i) {
        const int marksBefore =
            9 - support::countMarks(policy.lostDraws[i - 1].position, MarkEmpty);
        const int marks = 9 - support::countMarks(policy.lostDraws[i].position, MarkEmpty);
        EXPECT_LE(marksBefore, marks);
    }
    for (const LostDraw& draw : policy.lostDraws) {
        EXPECT_EQ(outcome(draw.position, toBoard(draw.taken)), OutcomeLoss);
        for (const TableCell cell : draw.keeping) {
            EXPECT_NE(outcome(draw.position, toBoard(cell)), OutcomeLoss);
        }
    }
}

}  // namespace
}  // namespace ttt::explain
