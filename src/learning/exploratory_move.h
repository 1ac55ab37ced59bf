#pragma once

#include <algorithm>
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
    assert(std::find(learner.board.begin(), learner.board.end(), MarkEmpty) !=
               learner.board.end() &&
           "the exploratory move needs an empty cell");
    encodeBoard(learner);
    int cell = 0;
    do {
        const auto column = static_cast<int>(random.draw() % BoardSide);
        const auto row = static_cast<int>(random.draw() % BoardSide);
        cell = BoardSide * column + row;
    } while (learner.board[cell] != MarkEmpty);
    learner.board[cell] = MarkLearner;
    recordTrace(*learner.cellTables[transposeCell(cell)]);
    drawBoard(learner);
}

// The move as the run makes it, drawing from the learner's own generator.
inline void exploratoryMove(Learner& learner) {
    exploratoryMove(learner, learner.random);
}

}  // namespace ttt
