#pragma once

#include "game/board.h"
#include "game/draw_source.h"

namespace ttt {

// The cell of the learner's exploratory move: a random empty cell. Each
// attempt draws a grid column, then a grid row, and tries board index 3 * column + row; an
// occupied cell costs both draws and the attempt is made again. The board must have an
// empty cell. The learner's own exploratoryMove (in the driver) places the mark.
BoardCell pickExploratoryCell(const Board& board, DrawSource& draws);

}  // namespace ttt
