#pragma once

#include <cstdint>

namespace ttt {

struct Learner;

// The moves of a game and the learning from it, as the training cycle makes them on the
// learner's live board. Each calls its kernel and then places the mark and draws.

// Encodes the live board into the learner's pool (see the encoding kernel).
void encodeBoard(Learner& learner);

// The learner's training move: encodes the board it faces, takes a random empty cell with
// draws from the learner's generator, traces that cell's table and draws the board under
// the display condition. The board must have an empty cell.
void exploratoryMove(Learner& learner);

// The learner's test move: encodes the board it faces, takes the empty cell whose table
// scores best, traces that cell's table and draws the board under the display condition.
// The board must have an empty cell.
void greedyMove(Learner& learner);

// The teacher's reply: each empty cell in board-index order is tried in trialBoard and
// scored by minValue; bestBoard keeps the first of the highest score, and becomes the
// live board, which is redrawn under the display condition. The live board must be open,
// with the teacher to move.
void teacherMove(Learner& learner);

// Folds a decided game's reward into the learner's tables (see the learning kernel).
void learn(Learner& learner, std::int32_t reward);

}  // namespace ttt
