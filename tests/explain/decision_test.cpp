#include "explain/decision.h"

#include <gtest/gtest.h>

#include "driver/training.h"
#include "explain/notation.h"
#include "game/positions.h"

namespace ttt::explain {
namespace {

// On every position the learner faces, the runner-up is the best of the other cells (the
// first in table order among equal scores), and the margin splits into the highs' part and
// the lows' part of records that make each cell's score.
TEST(Decision, SetsTheCellTakenAgainstTheBestOfTheOthers) {
    const std::unique_ptr<Learner> trained = trainedLearner(1767225600, 10);
    Learner& learner = *trained;
    for (const Board& position : positionsLearnerFaces()) {
        const Choice choice = choiceOn(position, learner.pool, learner.cellTables);
        const Decision decision = decisionOf(choice, learner.cellTables, learner.pool);
        ASSERT_EQ(decision.taken.cell, choice.taken);
        ASSERT_EQ(decision.runnerUp.has_value(), choice.cells.size() > 1);
        if (!decision.runnerUp) {
            continue;
        }
        std::optional<CellView> best;
        for (const CellView& cell : choice.cells) {
            if (cell.cell != choice.taken && (!best || cell.score > best->score)) {
                best = cell;
            }
        }
        ASSERT_EQ(decision.runnerUp->cell, best->cell) << positionText(position);
        ASSERT_GE(decision.margin(), 0.0);
        ASSERT_EQ(decision.takenHigh.mean + decision.takenLow.mean, decision.taken.score);
        ASSERT_EQ(decision.runnerUpHigh.mean + decision.runnerUpLow.mean, best->score);
        ASSERT_NEAR(decision.highsPart() + decision.lowsPart(), decision.margin(), 1e-6);
    }
}

}  // namespace
}  // namespace ttt::explain
