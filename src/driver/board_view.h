#pragma once

#include <array>
#include <string_view>

#include "game/board.h"

namespace ttt {

struct Learner;

// The text shown for each mark value.
inline constexpr std::array<std::string_view, MarkCount> MarkGlyphs = {".", "C", "A"};

// Board cell k stands at column BoardColumn + k / 3, row BoardRow + k % 3.
inline constexpr int BoardColumn = 4;
inline constexpr int BoardRow = 4;

// The display condition: showMoves, greedyMode or testMode is set. The flags change only
// at a game start, so a cycle that ends with the condition holding has drawn the board.
bool displayCondition(const Learner& learner);

// Writes all nine cells of the live board at their places, row by row, leaving the cursor
// behind the last. Writes nothing unless the display condition holds.
void drawBoard(Learner& learner);

}  // namespace ttt
