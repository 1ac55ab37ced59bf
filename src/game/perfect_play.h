#pragma once

#include <cstdint>

#include "game/board.h"
#include "game/judge.h"

namespace ttt {

// What a move leads to for the side that makes it when both sides play perfectly from there
// on.
enum Outcome : std::uint8_t {
    OutcomeLoss = 0,
    OutcomeDraw = 1,
    OutcomeWin = 2,
};

// The outcome for `mover` of its mark in `cell`, which must be empty, of an open position
// that a game can reach with `mover` to move. The values of every such position are found
// once, by a search of the whole game tree that counts no moves, as the teacher's own
// search counts none: a win now and a win forced later are the same win.
Outcome perfectOutcome(const Board& board, BoardCell cell, Mark mover);

// The same for a move whose child position, numbered `child` (its boardNumber), is judged
// `result`.
Outcome perfectOutcomeAfter(GameResult result, int child, Mark mover);

// The best outcome that `mover` can reach from such a position.
Outcome bestOutcome(const Board& board, Mark mover);

}  // namespace ttt
