#pragma once

#include "game/board.h"
#include "game/cell_set.h"
#include "game/judge.h"

namespace ttt {

// A position of the walks over the game tree, with what its children need at once: its
// board, its number, and each mark's cells. The walks enter only open positions, so a move
// there wins exactly when it completes one of the mover's lines, and draws when it fills the
// board.
struct OpenPosition {
    Board board;
    int number = 0;
    MarkCells cells;

    static OpenPosition of(const Board& board) {
        return {.board = board, .number = boardNumber(board), .cells = markCellsOf(board)};
    }

    CellSet empty() const { return AllCells & ~(cells.teacher | cells.learner); }

    // The result of `mover` taking `cell`.
    GameResult resultAfter(int cell, Mark mover) const {
        const CellSet mine = mover == MarkTeacher ? cells.teacher : cells.learner;
        if ((CompletingCells[mine] >> cell & 1u) != 0) {
            return static_cast<GameResult>(mover);
        }
        return (empty() & ~(1u << cell)) == 0 ? ResultDraw : ResultOpen;
    }

    OpenPosition after(int cell, Mark mover) const {
        OpenPosition child = *this;
        child.board[static_cast<std::size_t>(cell)] = mover;
        child.number += mover * CellWeights[static_cast<std::size_t>(cell)];
        (mover == MarkTeacher ? child.cells.teacher : child.cells.learner) |= 1u << cell;
        return child;
    }
};

}  // namespace ttt
