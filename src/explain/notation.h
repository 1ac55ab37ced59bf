#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/board.h"

namespace ttt::explain {

// A cell given as its name (see cellName) or as a digit 1 to 9, counting row by row from
// the top left ("1" is a1, "5" is b2), in either case and with blanks around it; none for
// anything else.
std::optional<TableCell> parseCell(std::string_view text);

// A position as three rows of three glyphs, top row first, the rows split by "/", with the
// program's glyphs: ".../.C./..." is the teacher's opening in the centre.
std::string positionText(const Board& board);

// The position that `text` writes that way, or none.
std::optional<Board> parsePosition(std::string_view text);

// A move that another would better, as a list of errors shows it, with the word before
// the better cells: ".../.C./...  takes c2; better a1 c1".
std::string moveBettered(const Board& position, TableCell taken, std::string_view word,
                         std::span<const TableCell> better);

}  // namespace ttt::explain
