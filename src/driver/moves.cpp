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

// Puts the learner's mark into `cell`, traces that cell's table from the values of the
// board before the mark, and shows the board.
void placeLearnerMark(Learner& learner, TableCell cell) {
    assert(markAt(learner.board, cell) == MarkEmpty);
    learner.board = withMark(learner.board, cell, MarkLearner);
    recordTrace(*learner.cellTables[static_cast<std::size_t>(cell.index)], learner.pool.values());
    drawBoard(learner);
}

}  // namespace

void exploratoryMove(Learner& learner) {
    encodeBoard(learner.board, learner.pool);
    placeLearnerMark(learner, toTable(pickExploratoryCell(learner.board, learner.random)));
}

void greedyMove(Learner& learner) {
    placeLearnerMark(learner, toTable(greedyCellOn(learner, learner.board)));
}

BoardCell greedyCellOn(Learner& learner, const Board& board) {
    encodeBoard(board, learner.pool);
    return toBoard(chooseGreedyCell(board, learner.cellTables, learner.pool.values()));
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
