#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/board.h"

namespace ttt {

// What a move of the learner leads to when both sides play perfectly from there on.
enum Outcome : std::uint8_t {
    OutcomeLoss = 0,
    OutcomeDraw = 1,
    OutcomeWin = 2,
};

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

// The outcome of the learner's mark in `cell`, which must be empty, of a position that it
// faces: the teacher's own search scores the position after the mark.
Outcome outcomeOfMove(const Board& board, BoardCell cell);

// The outcome of the teacher's mark in `cell`, which must be empty, of an open position
// with the teacher to move, from the teacher's side: a win when perfect play from there on
// ends with its line of three.
Outcome outcomeOfTeachersMove(const Board& board, BoardCell cell);

// Every position that the learner can meet against its teacher from `openings`, positions
// it faces: every move of the learner's own, and the teacher's replies as the teacher plays
// them (teacherReply). Each once, in the order of a depth-first walk of the openings in
// turn, trying the learner's cells in board-index order.
std::vector<Board> positionsMetAgainstTeacher(std::span<const Board> openings);

}  // namespace ttt
