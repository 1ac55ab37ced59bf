#pragma once

#include <cstddef>
#include <cstdint>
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

// Shares of games are exact: a share is a whole number of ShareDenominator. A game against
// a player that takes one of c cells with the same chance splits its share among them, so a
// share of a position with e empty cells is a whole number of the product of the least
// common multiples of 1 to k, for k up to e: c divides that of e. The mean of the two
// openings halves it once more.
constexpr std::uint64_t leastCommonMultipleUpTo(int k) {
    std::uint64_t multiple = 1;
    for (std::uint64_t n = 2; n <= static_cast<std::uint64_t>(k); ++n) {
        std::uint64_t a = multiple;
        std::uint64_t b = n;
        while (b != 0) {
            const std::uint64_t rest = a % b;
            a = b;
            b = rest;
        }
        multiple = multiple / a * n;
    }
    return multiple;
}
constexpr std::uint64_t shareUnitOf(int emptyCells) {
    std::uint64_t unit = 1;
    for (int k = 1; k <= emptyCells; ++k) {
        unit *= leastCommonMultipleUpTo(k);
    }
    return unit;
}
inline constexpr std::uint64_t ShareDenominator = 2 * shareUnitOf(CellCount);

// The shares of games won, drawn and lost, each a whole number of ShareDenominator; they add
// up to it.
struct Shares {
    std::uint64_t win = 0;
    std::uint64_t draw = 0;
    std::uint64_t loss = 0;
    bool operator==(const Shares&) const = default;
};

// A share in tenths of a percent, rounded to the nearer, and a tie to the even one, as C's
// printf rounds an exact value: 0 to 1000.
constexpr std::int32_t tenthsOfPercent(std::uint64_t share) {
    const std::uint64_t scaled = 1000 * share;
    std::uint64_t tenths = scaled / ShareDenominator;
    const std::uint64_t rest = scaled % ShareDenominator;
    if (2 * rest > ShareDenominator || (2 * rest == ShareDenominator && tenths % 2 == 1)) {
        ++tenths;
    }
    return static_cast<std::int32_t>(tenths);
}

// A share as a fraction from 0 to 1, for arithmetic that needs no exactness.
constexpr double fractionOf(std::uint64_t share) {
    return static_cast<double>(share) / static_cast<double>(ShareDenominator);
}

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

// The figures of an evaluation without what shows them: the shares against a random
// opponent, the positions reached, how many of them hold a mistake of each kind, and the
// fewest opponent moves that beat the player from each opening, if any can. As a study keeps
// them for every block: the same as evaluatePlayer's, found without listing the mistakes or
// playing the beatings out.
struct EvaluationFigures {
    Shares random;  // the mean of the two openings
    std::size_t reached = 0;
    std::size_t missedWins = 0;
    std::size_t thrownDraws = 0;
    std::optional<int> beatenWhenOpening;  // the opponent's moves
    std::optional<int> beatenWhenOpponentOpens;
    bool operator==(const EvaluationFigures&) const = default;
};
EvaluationFigures evaluateFigures(const Player& player);
EvaluationFigures figuresOf(const Evaluation& evaluation);

}  // namespace ttt
