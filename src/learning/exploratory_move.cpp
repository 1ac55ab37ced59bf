/*
 * Picks an empty cell by rejection: draws repeat until one fits, so a full board would loop
 * forever where asserts are compiled out.
 */
#include "learning/exploratory_move.h"

#include <cassert>

namespace ttt {

BoardCell pickExploratoryCell(const Board& board, DrawSource& draws) {
    assert(!isFull(board) && "the exploratory move needs an empty cell");
    BoardCell cell(0);
    do {
        const auto column = static_cast<int>(draws.draw() % BoardSide);
        const auto row = static_cast<int>(draws.draw() % BoardSide);
        cell = BoardCell(BoardSide * column + row);
    } while (!isEmpty(board, cell));
    return cell;
}

}  // namespace ttt
