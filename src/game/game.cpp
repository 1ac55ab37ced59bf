/*
 * Keeps a game as its moves and a list of boards one longer, so that whose turn it is follows from
 * the move count and undoing drops the last of each.
 */
#include "game/game.h"

#include <cassert>

namespace ttt {

namespace {

// The most moves of a game, from the empty board.
constexpr std::size_t MostMoves = CellCount;

}  // namespace

Game::Game(Mark firstMover, const Board& start) : firstMover_(firstMover), boards_{start} {
    moves_.reserve(MostMoves);
    boards_.reserve(MostMoves + 1);
}

void Game::restart(Mark firstMover) {
    firstMover_ = firstMover;
    moves_.clear();
    // Shrinking keeps the capacity; the one board left is the start, overwritten next.
    boards_.resize(1);
    boards_.front() = EmptyBoard;
    abandoned_ = false;
}

void Game::play(TableCell cell) {
    assert(!over() && !abandoned_ && "a move goes into a game that goes on");
    // The board goes first: toMove() counts moves_, so adding the move earlier would place the
    // other side's mark.
    boards_.push_back(withMark(board(), cell, toMove()));
    moves_.push_back(cell);
}

void Game::takeBack() {
    assert(!moves_.empty());
    moves_.pop_back();
    boards_.pop_back();
    abandoned_ = false;
}

void Game::abandon() {
    assert(!over());
    abandoned_ = true;
}

GameResult playOn(Game& game, Mover& teacherSide, Mover& learnerSide) {
    while (!game.over() && !game.abandoned()) {
        const Mark mark = game.toMove();
        Mover& mover = mark == MarkTeacher ? teacherSide : learnerSide;
        const std::optional<TableCell> cell = mover.move(game.board(), mark);
        if (!cell) {
            // The game stays open, so a later call resumes with the same side.
            break;
        }
        game.play(*cell);
    }
    return game.result();
}

}  // namespace ttt
