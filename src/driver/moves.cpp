/*
 * Chooses moves and makes them on the learner's live board. A mover only picks a cell; markMove
 * puts the mark there, and playMove then traces a learner's move and reports the board. The pool's
 * values link these steps: the mover encodes the faced board into them and the trace reads them
 * after the mark is made, so nothing may encode another board in between. In a batched game the
 * faced board and the cell go to the batch instead.
 */
#include "driver/moves.h"

#include <cassert>

#include "driver/learner.h"
#include "game/judge.h"
#include "game/minimax.h"
#include "learning/cell_table.h"
#include "learning/exploratory_move.h"
#include "learning/greedy_move.h"
#include "subjects/encoding.h"

namespace ttt {

std::optional<TableCell> GreedyMover::move(const Board& board, Mark /*mark*/) {
    return toTable(greedyCellOn(learner_, board));
}

std::optional<TableCell> ExploratoryMover::move(const Board& board, Mark /*mark*/) {
    // The random choice does not need the encoding, but playMove's trace does, so a game outside
    // the batch has to encode here.
    if (!batchesGame(learner_)) {
        encodeBoard(board, learner_.pool);
    }
    return toTable(pickExploratoryCell(board, learner_.random));
}

std::optional<TableCell> RandomMover::move(const Board& board, Mark /*mark*/) {
    const CellList<BoardCell> empty = emptyCells(board);
    assert(!empty.empty());
    // A draw of 17 with 5 empty cells gives 17 % 5 = 2, the third empty cell; a full board would
    // divide by zero.
    return toTable(
        empty[static_cast<int>(draws_.draw() % static_cast<std::uint32_t>(empty.size()))]);
}

std::optional<TableCell> TrainingOpponent::move(const Board& board, Mark mark) {
    // A mixed opponent draws here first and, when it moves at random, again for the cell; swapping
    // the two would change a seeded run.
    if (movesAtRandom(learner_.settings.opponent, learner_.random)) {
        return RandomMover(learner_.random).move(board, mark);
    }
    return TeacherMover().move(board, mark);
}

BoardCell greedyCellOn(Learner& learner, const Board& board) {
    encodeBoard(board, learner.pool);
    return toBoard(chooseGreedyCell(board, learner.cellTables, learner.pool.values()));
}

namespace {

// The mover's cell, marked on the learner's live board, which must be open.
TableCell markMove(Learner& learner, Mover& mover, Mark mark) {
    assert(judge(learner.board) == ResultOpen);
    const std::optional<TableCell> cell = mover.move(learner.board, mark);
    assert(cell && "every mover of the training gives its cell");
    learner.board = withMark(learner.board, *cell, mark);
    return *cell;
}

}  // namespace

void playMove(Learner& learner, Mover& mover, Mark mark) {
    const TableCell cell = markMove(learner, mover, mark);
    if (mark == MarkLearner) {
        recordTrace(*learner.cellTables[static_cast<std::size_t>(cell.index)],
                    learner.pool.values());
    }
    drawBoard(learner);
}

void exploratoryMove(Learner& learner) {
    ExploratoryMover mover(learner);
    if (!batchesGame(learner)) {
        playMove(learner, mover, MarkLearner);
        return;
    }
    // Copied first, because markMove replaces the live board and the batch needs the position
    // before the mark.
    const Board faced = learner.board;
    learner.batch.addMove(faced, markMove(learner, mover, MarkLearner));
    drawBoard(learner);
}

void greedyMove(Learner& learner) {
    GreedyMover mover(learner);
    playMove(learner, mover, MarkLearner);
}

void teacherMove(Learner& learner) {
    TeacherMover mover;
    playMove(learner, mover, MarkTeacher);
}

void randomOpponentMove(Learner& learner) {
    RandomMover mover(learner.random);
    playMove(learner, mover, MarkTeacher);
}

void opponentMove(Learner& learner, bool greedyGame) {
    if (greedyGame) {
        teacherMove(learner);
    } else {
        TrainingOpponent mover(learner);
        playMove(learner, mover, MarkTeacher);
    }
}

void drawBoard(const Learner& learner) {
    // A training game with all three flags off reports no boards.
    if (learner.showMoves || learner.greedyMode || learner.testMode) {
        notify(learner, &RunObserver::boardDrawn, learner.board);
    }
}

}  // namespace ttt
