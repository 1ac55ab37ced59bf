#pragma once

#include <cstdint>
#include <optional>

#include "game/board.h"

namespace ttt {

// The state of a position. A win is the winner's mark value.
enum GameResult : std::uint8_t {
    ResultOpen = 0,
    ResultTeacherWins = MarkTeacher,
    ResultLearnerWins = MarkLearner,
    ResultDraw = 3,
};

// Tells whether a line of three is complete, the board is full, or the game goes on.
// Lines are tested through the anchors 0, 4 and 8 in a fixed order, so a board holding
// lines of both marks (which no game reaches) reports the first line found. A complete
// line wins over a full board.
GameResult judge(const Board& board);

// The first line of three that one mark holds, in the judge's order, or none.
std::optional<Line> completedLine(const Board& board);

}  // namespace ttt
