#pragma once

#include "game/board.h"

namespace ttt {

struct Learner;

// Scores of a finished game, from the teacher's side. How many moves a game took does not
// count: a win now and a win forced three moves later both score ScoreTeacherWin.
inline constexpr float ScoreTeacherWin = 10.0f;
inline constexpr float ScoreLearnerWin = -10.0f;
inline constexpr float ScoreDraw = 0.0f;

// The score of a position with the learner to move, by a complete minimax search of the
// rest of the game: no depth limit, no pruning, no memory of earlier searches.
float minValue(const Board& board);

// The same with the teacher to move.
float maxValue(const Board& board);

// Puts MarkTeacher into the empty cell of learner.board with the best score; among equal
// scores the lowest board index wins. Redraws the board under the display condition.
// The live board must be open, with the teacher to move.
void teacherMove(Learner& learner);

}  // namespace ttt
