#pragma once

#include "game/board.h"

namespace ttt {

struct Learner;

// The moves of a game as the training cycle makes them on the learner's live board. Each
// asks its kernel for the cell, places the mark and draws the board.

// The learner's training move: encodes the board it faces, takes a random empty cell with
// draws from the learner's generator, traces that cell's table and draws the board. The
// board must have an empty cell.
void exploratoryMove(Learner& learner);

// The learner's test move: encodes the board it faces, takes the empty cell whose table
// scores best, traces that cell's table and draws the board. The board must have an empty
// cell.
void greedyMove(Learner& learner);

// The teacher's reply, found with the learner's scratch boards (see teacherReply), becomes
// the live board, which is then drawn. The live board must be open, with the teacher to
// move.
void teacherMove(Learner& learner);

// The cell of the learner's greedy move on `board`, a position it faces, as a test game
// would take it: the board is encoded into the pool (its values change), and nothing else
// of the learner does, neither its live board nor its traces nor its statistics.
BoardCell greedyCellOn(Learner& learner, const Board& board);

// Reports the live board as drawn if the display condition holds: showMoves, greedyMode or
// testMode is set. Every move calls it, so whoever watches sees each board that the
// program shows, and nothing else does.
void drawBoard(const Learner& learner);

}  // namespace ttt
