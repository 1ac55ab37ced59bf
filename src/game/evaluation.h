#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "game/board.h"
#include "game/perfect_play.h"

namespace ttt {

// How well a player plays, judged over the whole game tree rather than by sampling. The
// player holds the learner's mark, A; its opponent the teacher's, C, and the opponent may
// be anyone: it may open on any cell, or let the player open.

// The cells that a player may take on a position it faces, each as likely as the others:
// one for a player that always moves the same, every empty cell for one that moves at
// random.
using PlayerMoves = CellList<BoardCell>;

// A player: its moves on each position it faces, which must be empty cells. The evaluation
// asks for each position once.
using Player = std::function<PlayerMoves(const Board& position)>;

// A player that takes every empty cell with the same chance.
PlayerMoves randomMoves(const Board& position);

// A player that plays perfectly: the first cell in table order of the best outcome.
PlayerMoves perfectMoves(const Board& position);

// The shares of games won, drawn and lost, from 0 to 1.
struct Shares {
    double win = 0.0;
    double draw = 0.0;
    double loss = 0.0;
};

// A fastest win of the opponent: how many moves it makes, and the whole game as its moves
// in turn, both players', the first mover's first.
struct Beating {
    int opponentMoves = 0;
    std::vector<TableCell> game;
};

// A position where the player's move is worse than the best: it takes `taken` (for a
// player that moves at random, its first such cell) where `better` would do better.
struct Mistake {
    Board position{};
    TableCell taken{0};
    std::vector<TableCell> better;
};

// The three figures of a player, for the games it opens and those its opponent opens:
// 1. against an opponent that takes every empty cell with the same chance, its first move
//    included, the exact shares of games won, drawn and lost, and their mean over both;
// 2. whether some opponent beats it, and the fewest moves that the opponent needs, with the
//    game (the opponent's ties go to the earlier cell in table order, and so do a random
//    player's);
// 3. the positions it reaches against some opponent from either opening, and among them
//    those where it misses a win (a winning cell exists and it takes another) or throws a
//    draw away (no winning cell, a drawing one, and its cell loses); a position counts once,
//    and a position of the first kind is never one of the second.
struct Evaluation {
    Shares randomWhenOpening;
    Shares randomWhenOpponentOpens;
    Shares random;  // the mean of the two
    std::optional<Beating> beatenWhenOpening;
    std::optional<Beating> beatenWhenOpponentOpens;
    std::size_t reached = 0;
    std::vector<Mistake> missedWins;   // fewest marks first, then in board order
    std::vector<Mistake> thrownDraws;  // the same
};

Evaluation evaluatePlayer(const Player& player);

}  // namespace ttt
