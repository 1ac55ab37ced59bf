#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "driver/learner.h"
#include "explain/decision.h"
#include "explain/games_now.h"
#include "game/board.h"
#include "game/evaluation.h"

namespace ttt::explain {

// What a trained learner shows a person, as text: each takes the learner whose pool it
// encodes positions into (its values change; no statistic does).

// Why the learner's move of `decision` takes its cell, in a sentence without its full stop:
// "It takes c2, 0.015 above b1: its best evidence, +0.218 (feature #3265), tops b1's, +0.203".
std::string decisionText(const Decision& decision);

// Its games now (testGamesNow): the two games that it would play against its teacher if a
// test game began now, each of its moves with the score board (shaded with `colour`) and
// why it takes its cell, the teacher's replies, the moves in order and the result.
std::string gamesNow(const std::vector<GameNow>& games, bool colour);

// Its policy: how many positions it can reach against its teacher from both openings, and
// where its move throws away a draw that another cell would have kept; how many it can reach
// against some opponent (`evaluation`, the learner's), and where it misses a win or throws
// a draw away there. The first few of the last two, or with `all` every one of the three.
std::string policyText(Learner& learner, const Evaluation& evaluation, bool all);

// Why the learner can never face `board`, or none when it can: "holds three in a row".
std::optional<std::string> whyNotFaced(const Board& board);

}  // namespace ttt::explain
