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

BoardCell randomEmptyCell(const Board& board, DrawSource& draws) {
    std::uint32_t empty = 0;
    for (const std::uint8_t mark : board) {
        empty += mark == MarkEmpty ? 1 : 0;
    }
    assert(empty > 0);
    std::uint32_t skip = draws.draw() % empty;
    for (int k = 0;; ++k) {
        if (board[static_cast<std::size_t>(k)] == MarkEmpty && skip-- == 0) {
            return BoardCell(k);
        }
    }
}

void randomOpponentMove(Learner& learner) {
    learner.board =
        withMark(learner.board, randomEmptyCell(learner.board, learner.random), MarkTeacher);
    drawBoard(learner);
}

void opponentMove(Learner& learner, bool greedyGame) {
    if (!greedyGame && movesAtRandom(learner.settings.opponent, learner.random)) {
        randomOpponentMove(learner);
    } else {
        teacherMove(learner);
    }
}

void drawBoard(const Learner& learner) {
    if (learner.showMoves || learner.greedyMode || learner.testMode) {
        notify(learner, &RunObserver::boardDrawn, learner.board);
    }
}

}  // namespace ttt
