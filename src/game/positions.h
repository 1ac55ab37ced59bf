#pragma once

#include <span>
#include <vector>

#include "game/board.h"

namespace ttt {

// Whether the learner is to move on `board` in some game: no line of three, at least one
// empty cell, and as many teacher's marks as learner's (the learner opened) or one more
// (the teacher opened).
bool learnerFaces(const Board& board);

// Every position that the learner can face, in the order of their boards read as numbers
// in base 3, board index 0 the lowest digit: 4,520 of them, found once.
const std::vector<Board>& positionsLearnerFaces();

// The place of a position that the learner faces in positionsLearnerFaces(), or -1 for
// another board.
int facedIndex(const Board& board);
// The same by the board's number.
int facedIndexOfNumber(int number);

// Every position that the learner can meet against its teacher from `openings`, positions
// it faces: every move of the learner's own, and the teacher's replies as the teacher plays
// them (teacherReply). Each once, in the order of a depth-first walk of the openings in
// turn, trying the learner's cells in board-index order.
std::vector<Board> positionsMetAgainstTeacher(std::span<const Board> openings);

}  // namespace ttt
