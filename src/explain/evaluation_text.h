#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "driver/judging.h"
#include "game/evaluation.h"

namespace ttt::explain {

// The figures of a player that the text sets beside the learner's.
struct Yardstick {
    Shares random;
    std::optional<int> beatenWhenOpening;  // in so many of the opponent's moves
    std::optional<int> beatenWhenOpponentOpens;
    std::size_t mistakes = 0;
    std::size_t reached = 0;
    bool operator==(const Yardstick&) const = default;
};

Yardstick yardstickOf(const Evaluation& evaluation);

// The scale beside every learner: a random mover's and a perfect player's figures, which
// never change. Their evaluations cost more than a learner's own, so they stand here as
// numbers, which the tests hold to evaluatePlayer's.
inline constexpr Yardstick RandomMoverYardstick{
    .random = {.win = 402361344000000, .draw = 117050572800000, .loss = 402361344000000},
    .beatenWhenOpening = 3,
    .beatenWhenOpponentOpens = 3,
    .mistakes = 3191,
    .reached = 4520,
};
inline constexpr Yardstick PerfectPlayerYardstick{
    .random = {.win = 830121747840000, .draw = 91651512960000, .loss = 0},
    .beatenWhenOpening = std::nullopt,
    .beatenWhenOpponentOpens = std::nullopt,
    .mistakes = 0,
    .reached = 546,
};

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
