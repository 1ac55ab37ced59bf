#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "game/board.h"
#include "game/judge.h"

namespace ttt {

// The player who moves after `mark`.
constexpr Mark otherMark(Mark mark) {
    return mark == MarkTeacher ? MarkLearner : MarkTeacher;
}

// A game as its moves in turn: where it starts (the empty board, or any position of a game),
// who moves first, every move since, with the board after each, and how it stands. A game
// may be given up before its end: abandoned.
class Game {
public:
    explicit Game(Mark firstMover = MarkTeacher, const Board& start = EmptyBoard);

    // Starts again from the empty board, `firstMover` first, keeping the room of its moves.
    void restart(Mark firstMover);

    Mark firstMover() const { return firstMover_; }
    std::span<const TableCell> moves() const { return moves_; }
    // The board after the first `count` moves, the start for 0, and after every move.
    const Board& boardAfter(std::size_t count) const { return boards_[count]; }
    const Board& board() const { return boards_.back(); }
    // The mark of move `index`, counted from 0, and of the move due next.
    Mark moverOf(std::size_t index) const {
        return index % 2 == 0 ? firstMover_ : otherMark(firstMover_);
    }
    Mark toMove() const { return moverOf(moves_.size()); }
    GameResult result() const { return judge(board()); }
    bool over() const { return result() != ResultOpen; }
    bool abandoned() const { return abandoned_; }

    // The side to move takes `cell`, which must be empty, in a game that goes on.
    void play(TableCell cell);
    // Takes back the last move, of which there must be one.
    void takeBack();
    // Gives the game up while it goes on.
    void abandon();

    bool operator==(const Game&) const = default;

private:
    Mark firstMover_;
    std::vector<TableCell> moves_;
    std::vector<Board> boards_;  // the start, then one after each move
    bool abandoned_ = false;
};

// One side of a game: the cell it takes on `board`, where it is to move with `mark`, or none
// when it has no move to give yet, as a person who has not chosen.
class Mover {
public:
    virtual ~Mover() = default;
    virtual std::optional<TableCell> move(const Board& board, Mark mark) = 0;
};

// A mover of a function: a rule written in place.
template <typename Choose>
class MoverOf final : public Mover {
public:
    explicit MoverOf(Choose choose) : choose_(std::move(choose)) {}
    std::optional<TableCell> move(const Board& board, Mark mark) override {
        return choose_(board, mark);
    }

private:
    Choose choose_;
};

// The one game loop: plays `game` on, each move by the mover of the side to move, until the
// game ends or that mover gives none. Returns the game's result.
GameResult playOn(Game& game, Mover& teacherSide, Mover& learnerSide);

}  // namespace ttt
