#pragma once

#include <optional>

#include "game/board.h"
#include "game/draw_source.h"
#include "game/game.h"

namespace ttt {

struct Learner;

// The players of a game as movers (see playOn): each gives its cell on the board it is
// shown, and changes nothing but what it works with, as said.

// A mover that works with the learner: its pool, its tables and its generator.
class LearnersMover : public Mover {
public:
    explicit LearnersMover(Learner& learner) : learner_(learner) {}

protected:
    Learner& learner_;
};

// The learner's greedy move: the board is encoded into its pool (the values change), and
// nothing else of the learner does, neither its live board nor its traces nor its
// statistics.
class GreedyMover final : public LearnersMover {
public:
    using LearnersMover::LearnersMover;
    std::optional<TableCell> move(const Board& board, Mark mark) override;
};

// The learner's training move: a random empty cell, drawn from the learner's generator.
// The board is encoded into the pool now only when the learner does not batch the game;
// otherwise it waits in the batch, with the move (see playMove).
class ExploratoryMover final : public LearnersMover {
public:
    using LearnersMover::LearnersMover;
    std::optional<TableCell> move(const Board& board, Mark mark) override;
};

// The random mover: one draw r, and the (r mod e)-th of the board's e empty cells, counted
// from 0 in board-index order (the order in which the teacher's search tries them).
class RandomMover final : public Mover {
public:
    explicit RandomMover(DrawSource& draws) : draws_(draws) {}
    std::optional<TableCell> move(const Board& board, Mark mark) override;

private:
    DrawSource& draws_;
};

// The learner's training opponent: the teacher, a random mover, or a mixed one, which draws
// for each move from the learner's generator whether it moves at random (see movesAtRandom).
class TrainingOpponent final : public LearnersMover {
public:
    using LearnersMover::LearnersMover;
    std::optional<TableCell> move(const Board& board, Mark mark) override;
};

// A move on the learner's live board, which must be open with `mark` to move, by `mover`:
// its mark goes into the cell that the mover gives; the learner's own move traces that
// cell's table from the values of the board before the mark; and the board is drawn.
void playMove(Learner& learner, Mover& mover, Mark mark);

// The moves of a game as the training cycle makes them on the learner's live board.

// The learner's training move (ExploratoryMover). The board must have an empty cell. In a
// game that the learner batches (see batchesGame), the move waits in the batch with the
// board it faced, to be traced when the batch is learned, instead of tracing now.
void exploratoryMove(Learner& learner);

// The learner's test move (GreedyMover). The board must have an empty cell.
void greedyMove(Learner& learner);

// The teacher's reply. The live board must be open, with the teacher to move.
void teacherMove(Learner& learner);

// The random mover's move (RandomMover), with a draw from the learner's generator.
void randomOpponentMove(Learner& learner);

// The reply to the learner's move on the live board, which must be open: the teacher's in
// a greedy (test) game, the training opponent's otherwise.
void opponentMove(Learner& learner, bool greedyGame);

// The cell of the learner's greedy move on `board`, a position it faces, as GreedyMover
// takes it.
BoardCell greedyCellOn(Learner& learner, const Board& board);

// Reports the live board as drawn if the display condition holds: showMoves, greedyMode or
// testMode is set. Every move calls it, so whoever watches sees each board that the
// program shows, and nothing else does.
void drawBoard(const Learner& learner);

}  // namespace ttt
