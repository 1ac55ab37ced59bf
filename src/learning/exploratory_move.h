#pragma once

#include <cassert>

#include "driver/board_view.h"
#include "driver/learner.h"
#include "learning/cell_table.h"
#include "subjects/encoding.h"

namespace ttt {

// The learner's training move: a random empty cell. Encodes the board it faces, places
// MarkLearner, traces the cell's table and draws the board under the display condition.
// Each attempt draws a grid column, then a grid row, and an occupied cell costs both
// draws. The board must have an empty cell. `random` supplies draw(), as Random does.
template <typename RandomSource>
void exploratoryMove(Learner& learner, RandomSource& random) {
    encodeBoard(learner);
    int column = 0;
    int row = 0;
    do {
        column = static_cast<int>(random.draw() % BoardSide);
        row = static_cast<int>(random.draw() % BoardSide);
    } while (learner.board[BoardSide * column + row] != MarkEmpty);
    learner.board[BoardSide * column + row] = MarkLearner;
    recordTrace(*learner.cellTables[column + BoardSide * row]);
    drawBoard(learner);
}

// The move as the run makes it, drawing from the learner's own generator.
inline void exploratoryMove(Learner& learner) {
    exploratoryMove(learner, learner.random);
}

}  // namespace ttt
