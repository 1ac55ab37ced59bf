#pragma once

#include <cstdint>
#include <string>

#include "driver/judging.h"
#include "game/evaluation.h"

namespace ttt::explain {

// How well the learner of `second` plays, as a person reads it: its three figures, in a
// short table beside those of a random mover and a perfect player, which give the scale,
// and what they say that the score of its test games does not.
std::string evaluationText(std::uint32_t second, const Evaluation& evaluation);

// The figures in two lines for the heading of explain, with the command for more.
std::string evaluationSummary(std::uint32_t second, const Evaluation& evaluation);

// Every position where the learner misses a win or throws a draw away, fewest marks first:
// the board, the cell it takes and the cells that would do better.
std::string mistakesText(const Evaluation& evaluation);

}  // namespace ttt::explain
