#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/board.h"

namespace ttt::explain {

// A cell by its column on the screen, a, b or c from the left, and its row, 1, 2 or 3 from
// the top: "a1" is the top left cell, "b2" the centre. Table index t is row t / 3 and column
// t % 3, so the table order is a1 b1 c1 a2 ... c3.
std::string cellName(int tableIndex);

// The table index of a cell given as its name or as a digit 1 to 9, counting row by row
// from the top left ("1" is a1, "5" is b2), in either case and with blanks around it; none
// for anything else.
std::optional<int> parseCell(std::string_view text);

// A position as three rows of three glyphs, top row first, the rows split by "/", with the
// program's glyphs: ".../.C./..." is the teacher's opening in the centre.
std::string positionText(const Board& board);

// The position that `text` writes that way, or none.
std::optional<Board> parsePosition(std::string_view text);

}  // namespace ttt::explain
