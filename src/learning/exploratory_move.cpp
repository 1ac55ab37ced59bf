#include "learning/exploratory_move.h"

#include <algorithm>
#include <cassert>

namespace ttt {

int pickExploratoryCell(const Board& board, DrawSource& draws) {
    assert(std::find(board.begin(), board.end(), MarkEmpty) != board.end() &&
           "the exploratory move needs an empty cell");
    int cell = 0;
    do {
        const auto column = static_cast<int>(draws.draw() % BoardSide);
        const auto row = static_cast<int>(draws.draw() % BoardSide);
        cell = BoardSide * column + row;
    } while (board[cell] != MarkEmpty);
    return cell;
}

}  // namespace ttt
