#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/learner.h"
#include "explain/choice.h"
#include "explain/games_now.h"
#include "game/board.h"
#include "game/perfect_play.h"

namespace ttt::explain {

// Which learner this is, in a line or two: "The learner of start second 1767225600
// (2026-01-01 00:00:00 UTC) after 10 test blocks: 7639 features, and 51 % of its 100 test
// games not lost."
std::string learnerHeading(std::uint32_t second, std::int32_t blocks, const Learner& learner);

// A game's moves in turn, each after a blank: " b2 c2 a1 a2".
std::string movesText(const GameNow& game);

// What led to each of the learner's positions in a game, one a move of the learner's:
// "to open" on the empty board, else the teacher's move before it, "after C b2".
std::vector<std::string> movesBefore(const GameNow& game);

// A score as the lab shows it: "+0.377", with three decimals and its sign.
std::string scoreText(float score);

// "win", "draw" or "loss".
std::string outcomeWord(Outcome outcome);

// How a finished game ended: "the teacher won", "the learner won" or "a draw".
std::string resultWords(const Board& end);

// The board with the cell names around it, each line begun by `indent`:
//      a b c
//   1  . . A
//   2  . C .
//   3  . . .
std::string namedBoard(const Board& board, std::string_view indent);

// The board with every empty cell's score and outcome in its place and the cell taken in
// brackets, each line begun by `indent`, and with `colour` each score shaded among the
// board's (see shadeOf) for a terminal:
//         a             b             c
//   1  +0.123 draw   -0.052 loss  [+0.377 draw]
//   2       A             C        +0.021 loss
std::string scoreBoard(const Board& board, const Choice& choice, std::string_view indent,
                       bool colour = false);

// The board's two parts apart, so that boards in a column may share their heads: the names
// of the columns over rows begun by `indent`, and the rows, each begun by its text of
// `lefts`, all of one width.
std::string scoreHeads(std::string_view indent);
std::string scoreRows(const Board& board, const Choice& choice,
                      const std::array<std::string, BoardSide>& lefts, bool colour);

}  // namespace ttt::explain
