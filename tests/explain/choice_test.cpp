/*
 * Checks that the explanation of a choice agrees with the move the learner really makes. A trained
 * learner is taken through the positions it can face: choiceOn explains each one from the tables,
 * then greedyMove plays on the same board, and the two cells are compared.
 */
#include "explain/choice.h"

#include <gtest/gtest.h>

#include "driver/moves.h"
#include "driver/training.h"
#include "game/positions.h"
#include "learning/cell_table.h"
#include "support/fixtures.h"

namespace ttt::explain {
namespace {

// Returns the first differing cell in board order, or -1 if the boards are equal, which matches no
// cell and so fails the comparison.
int changedCell(const Board& before, const Board& after) {
    for (int k = 0; k < CellCount; ++k) {
        if (before[k] != after[k]) {
            return k;
        }
    }
    return -1;
}

// On every position the learner faces, the cell taken is the greedy move's, every empty cell
// is listed, and each outcome is perfect play's.
TEST(Choice, TheCellTakenIsTheGreedyMovesOnEveryPositionTheLearnerFaces) {
    const std::unique_ptr<Learner> trained = trainedLearner(1767225600, 10);
    Learner& learner = *trained;
    for (const Board& position : positionsLearnerFaces()) {
        const Choice choice = choiceOn(position, learner.pool, learner.cellTables);
        learner.board = position;
        // Traces are cleared before each move, so that nothing accumulates from one unrelated
        // position to the next.
        clearTraces(learner.cellTables);
        greedyMove(learner);
        ASSERT_EQ(toBoard(choice.taken).index, changedCell(position, learner.board));
        ASSERT_EQ(choice.cells.size(),
                  static_cast<std::size_t>(support::countMarks(position, MarkEmpty)));
        for (const CellView& cell : choice.cells) {
            ASSERT_EQ(cell.outcome,
                      support::plainOutcome(position, toBoard(cell.cell), MarkLearner));
        }
        const auto [lowest, highest] = choice.scoreRange();
        EXPECT_EQ(choice.takenCell().score, highest) << "the taken cell scores best";
        EXPECT_LE(lowest, highest);
    }
    clearTraces(learner.cellTables);
}

}  // namespace
}  // namespace ttt::explain
