#pragma once

#include <vector>

#include "game/board.h"
#include "game/game.h"
#include "game/perfect_play.h"

namespace ttt::explain {

// What perfect play says of a move: the outcome of `cell` for the side that takes it.
struct CellAdvice {
    TableCell cell{0};
    Outcome outcome = OutcomeDraw;
};

// Every empty cell of `board`, an open position that a game can reach, in table order, with
// the outcome of a move there for `mover`, the side to move.
std::vector<CellAdvice> adviceOn(const Board& board, Mark mover);

// A move that threw a better outcome away: the position it was made on, the cell taken,
// the best outcome that a cell there had, and the outcome of the cell taken.
struct ThrownMove {
    Board position{};
    TableCell taken{0};
    Outcome best = OutcomeDraw;
    Outcome got = OutcomeLoss;
};

// Every move of `mover` in `game` whose outcome under perfect play is worse than another
// cell's, in the order of the game.
std::vector<ThrownMove> thrownMoves(const Game& game, Mark mover);

}  // namespace ttt::explain
