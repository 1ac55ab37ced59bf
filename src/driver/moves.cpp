#include "driver/moves.h"

#include <cassert>

#include "driver/learner.h"
#include "game/judge.h"
#include "game/minimax.h"
#include "learning/cell_table.h"
#include "learning/exploratory_move.h"
#include "learning/greedy_move.h"
#include "subjects/encoding.h"

namespace ttt {

namespace {

// Puts the learner's mark into the cell of table index t, traces that table from the
// values of the board before the mark, and shows the board.
void placeLearnerMark(Learner& learner, int tableIndex) {
    const int cell = transposeCell(tableIndex);
    assert(learner.board[cell] == MarkEmpty);
    learner.board[cell] = MarkLearner;
    recordTrace(*learner.cellTables[tableIndex], learner.pool.values());
    drawBoard(learner);
}

}  // namespace

void exploratoryMove(Learner& learner) {
    encodeBoard(learner.board, learner.pool);
    placeLearnerMark(learner, transposeCell(pickExploratoryCell(learner.board, learner.random)));
}

void greedyMove(Learner& learner) {
    encodeBoard(learner.board, learner.pool);
    placeLearnerMark(learner,
                     chooseGreedyCell(learner.board, learner.cellTables, learner.pool.values()));
}

void teacherMove(Learner& learner) {
    assert(judge(learner.board) == ResultOpen);
    teacherReply(learner.board, learner.trialBoard, learner.bestBoard);
    learner.board = learner.bestBoard;
    drawBoard(learner);
}

void drawBoard(const Learner& learner) {
    if (learner.showMoves || learner.greedyMode || learner.testMode) {
        notify(learner, &RunObserver::boardDrawn, learner.board);
    }
}

}  // namespace ttt
