#include "driver/moves.h"

#include <cassert>

#include "driver/board_view.h"
#include "driver/learner.h"
#include "game/judge.h"
#include "game/minimax.h"
#include "learning/cell_table.h"
#include "learning/exploratory_move.h"
#include "learning/greedy_move.h"
#include "learning/learn.h"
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

void encodeBoard(Learner& learner) {
    encodeBoard(learner.board, learner.pool);
}

void exploratoryMove(Learner& learner) {
    encodeBoard(learner);
    placeLearnerMark(learner, transposeCell(pickExploratoryCell(learner.board, learner.random)));
}

void greedyMove(Learner& learner) {
    encodeBoard(learner);
    placeLearnerMark(learner,
                     chooseGreedyCell(learner.board, learner.cellTables, learner.pool.values()));
}

void teacherMove(Learner& learner) {
    assert(judge(learner.board) == ResultOpen);
    float best = -ScoreUnbeaten;
    learner.bestBoard = learner.board;
    for (int k = 0; k < CellCount; ++k) {
        if (learner.board[k] != MarkEmpty) {
            continue;
        }
        learner.trialBoard = learner.board;
        learner.trialBoard[k] = MarkTeacher;
        const float value = minValue(learner.trialBoard);
        if (value > best) {
            learner.bestBoard = learner.trialBoard;
            best = value;
        }
    }
    learner.board = learner.bestBoard;
    drawBoard(learner);
}

void learn(Learner& learner, std::int32_t reward) {
    learn(learner.cellTables, reward);
}

}  // namespace ttt
