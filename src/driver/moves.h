#pragma once

#include "game/board.h"
#include "game/draw_source.h"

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

// The random mover's move on the live board: one draw r from the learner's generator, and
// the mark in the (r mod e)-th of the e empty cells, counted from 0 in board-index order
// (the order in which the teacher's search tries them). The board is then drawn; it must
// have an empty cell.
void randomOpponentMove(Learner& learner);

// The reply to the learner's move on the live board, which must be open: the teacher's in
// a greedy (test) game, the training opponent's otherwise (see movesAtRandom).
void opponentMove(Learner& learner, bool greedyGame);

// The cell of a random move on `board`: the (r mod e)-th of its e empty cells, in
// board-index order, for one draw r.
BoardCell randomEmptyCell(const Board& board, DrawSource& draws);

// The cell of the learner's greedy move on `board`, a position it faces, as a test game
// would take it: the board is encoded into the pool (its values change), and nothing else
// of the learner does, neither its live board nor its traces nor its statistics.
BoardCell greedyCellOn(Learner& learner, const Board& board);

// Reports the live board as drawn if the display condition holds: showMoves, greedyMode or
// testMode is set. Every move calls it, so whoever watches sees each board that the
// program shows, and nothing else does.
void drawBoard(const Learner& learner);

}  // namespace ttt
