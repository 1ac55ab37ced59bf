#include "learning/exploratory_move.h"

#include <algorithm>
#include <cassert>

namespace ttt {

BoardCell pickExploratoryCell(const Board& board, DrawSource& draws) {
    assert(std::find(board.begin(), board.end(), MarkEmpty) != board.end() &&
           "the exploratory move needs an empty cell");
    BoardCell cell(0);
    do {
        const auto column = static_cast<int>(draws.draw() % BoardSide);
        const auto row = static_cast<int>(draws.draw() % BoardSide);
        cell = BoardCell(BoardSide * column + row);
    } while (markAt(board, cell) != MarkEmpty);
    return cell;
}

}  // namespace ttt
