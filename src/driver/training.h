#pragma once

#include <cassert>
#include <cstdint>
#include <limits>
#include <memory>

#include "driver/learner.h"
#include "driver/settings.h"
#include "game/board.h"
#include "game/game.h"
#include "game/judge.h"

namespace ttt {

// The greedy games of one test block.
inline constexpr std::int32_t TestBlockGames = 10;
// The teacher's opening mark always goes to the centre, without a search.
inline constexpr BoardCell TeacherOpeningCell{4};

// In a test block the teacher opens the odd games and the learner the even ones, counting
// the block's games from 1.
constexpr bool teacherOpensTestGame(std::int32_t game) {
    return game % 2 == 1;
}

// The position that test game `game` of a block puts before the learner's first move: the
// teacher's opening in the centre, or the empty board.
constexpr Board testGameOpening(std::int32_t game) {
    return teacherOpensTestGame(game) ? withMark(EmptyBoard, TeacherOpeningCell, MarkTeacher)
                                      : EmptyBoard;
}

// The cycles that the score report of block `block` (from 1) can give, with test blocks
// `interval` cycles apart: the counter in the cycle whose game start closes the block. The
// block begins in cycle interval x block; the training game still running then takes up
// to four more cycles (it has made a move, and a game has at most five of the learner's,
// whoever its opponent); then come the block's games, one learner
// move a cycle: a game the teacher opens takes two cycles (the teacher's third mark may
// win) to four (a full board), and one the learner opens three to five.
struct CycleRange {
    std::int32_t min = 0;
    std::int32_t max = 0;
};
constexpr CycleRange blockCloseCycles(std::int32_t block, std::int32_t interval = TestInterval) {
    constexpr std::int32_t MostLearnerMoves = (CellCount + 1) / 2;  // the learner opens
    constexpr std::int32_t FewestLearnerMoves = BoardSide - 1;      // the teacher opens
    constexpr std::int32_t TeacherOpened = (TestBlockGames + 1) / 2;
    constexpr std::int32_t LearnerOpened = TestBlockGames / 2;
    const std::int32_t begins = interval * block;
    return CycleRange{
        .min =
            begins + TeacherOpened * FewestLearnerMoves + LearnerOpened * (FewestLearnerMoves + 1),
        .max = begins + (MostLearnerMoves - 1) + TeacherOpened * (MostLearnerMoves - 1) +
               LearnerOpened * MostLearnerMoves,
    };
}

// Rewards that learn folds into the statistics of a decided game.
inline constexpr std::int32_t RewardDraw = 1;
inline constexpr std::int32_t RewardLoss = -1;

// The reward that a decided game teaches: a loss when the teacher's side won, whoever played
// it, and a draw otherwise. A game that the learner wins, which only an opponent other than
// the teacher allows, was not lost either, and teaches as a draw.
constexpr std::int32_t rewardOf(GameResult result) {
    return result == ResultTeacherWins ? RewardLoss : RewardDraw;
}

// Teaches the learner a finished game as training teaches it: a trace of each of its own
// moves, from the position it faced, and the game's reward. The traces are cleared before
// and after, so that only this game is learned; an abandoned game teaches nothing. The
// pool's values change, and its statistics.
void learnFromGame(Learner& learner, const Game& game);

// One training cycle: reports its counter and advances it, begins a test block at every
// multiple of the learner's interval, starts a game if the last one has ended, makes one
// learner move and, while the game is open, one reply of the opponent (the teacher in a
// test game), and learns from the game once it is decided: a test game at once, a training
// game when its batch is full or before the next greedy move (see settleLearning). Stores
// both arguments in the learner.
void trainCycle(Learner& learner, std::int32_t testBlockLimit, bool showMoves);

// Trains as the program entry does: trainCycle with this limit and showMoves false while
// the run is not finished.
void trainUntilFinished(Learner& learner, std::int32_t testBlockLimit);

// The learner of a start second after `blocks` test blocks: the run that tictactoe-learner
// makes when started in `second` with that test-block limit, as it stands when the run
// would show its closing prompt, or the run of other training `settings`. Nobody watches
// the training.
std::unique_ptr<Learner> trainedLearner(std::uint32_t second, std::int32_t blocks,
                                        const TrainingSettings& settings = ProgramSettings);

// Starts a game: clears the traces and the board, keeps the test block's books (closing
// the block after its last game, and ending the run after the last block), and lets the
// opponent open when it is its turn to: in a test game the teacher, by the game's number;
// in a training game, when one draw is odd, the training opponent.
void startGame(Learner& learner);

// Reports the closed block: its teacher wins, the running totals and the share of test
// games not lost.
void reportScores(const Learner& learner);

// The share of test games not lost, in whole percent: 100 - floor(100 * losses / games).
// The lost share is rounded down, so the share not lost is rounded up: 1 loss in 30 games
// shows 97. `games` must be positive, and `losses` not negative.
constexpr std::int32_t percentNotLost(std::int32_t losses, std::int32_t games) {
    assert(games > 0 && losses >= 0);
    // Exact integers: a quotient taken in floating point first can land just below a
    // whole percent, and the lost share would truncate one too low (53 losses in 100
    // would show 48 %). The division is in 32 bits, the faster, while they hold 100 times
    // the losses; the lab checks every row of a file by it.
    constexpr std::int32_t MostIn32Bits = std::numeric_limits<std::int32_t>::max() / 100;
    const std::int64_t lostPercent = losses <= MostIn32Bits ? std::int64_t{100 * losses / games}
                                                            : std::int64_t{100} * losses / games;
    return static_cast<std::int32_t>(100 - lostPercent);
}

}  // namespace ttt
