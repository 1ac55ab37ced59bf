/*
 * Judges moves by perfect play, either for each cell open in a position or looking back over the
 * moves one side made in a game.
 */
#include "explain/advice.h"

#include <algorithm>

namespace ttt::explain {

std::vector<CellAdvice> adviceOn(const Board& board, Mark mover) {
    std::vector<CellAdvice> advice;
    for (const TableCell cell : emptyCellsInTableOrder(board)) {
        advice.push_back({.cell = cell, .outcome = perfectOutcome(board, toBoard(cell), mover)});
    }
    return advice;
}

std::vector<ThrownMove> thrownMoves(const Game& game, Mark mover) {
    std::vector<ThrownMove> thrown;
    for (std::size_t m = 0; m < game.moves().size(); ++m) {
        if (game.moverOf(m) != mover) {
            continue;
        }
        // The board after m moves is the one that move m, counted from 0, was made on.
        const Board& position = game.boardAfter(m);
        const TableCell taken = game.moves()[m];
        const Outcome best = bestOutcome(position, mover);
        const Outcome got = perfectOutcome(position, toBoard(taken), mover);
        // Relies on worse outcomes ordering below better ones; a move that equals the best is not
        // recorded.
        if (got < best) {
            thrown.push_back({.position = position, .taken = taken, .best = best, .got = got});
        }
    }
    return thrown;
}

}  // namespace ttt::explain
