#include "driver/training.h"

#include <cassert>

#include "driver/learner.h"
#include "driver/moves.h"
#include "game/judge.h"
#include "learning/cell_table.h"
#include "learning/learn.h"
#include "subjects/encoding.h"

namespace ttt {

namespace {

// The rules of the schedule. Only the functions of this file change the learner's counters
// and flags, and each of them leaves these holding, as checkSchedule asserts:
// - greedyMode is set only while testMode is. The games of a block are greedy and the
//   block's close clears both flags; testMode is set without greedyMode from the cycle
//   that begins a block until the block's first game starts.
// - greedyMode changes only at a game start, so a game is greedy or exploratory as a whole.
// - testGameNo is the game of the running block, 1 to TestBlockGames (0 before its first
//   game); the game start that raises it to TestBlockGames + 1 closes the block, and it
//   keeps that value until the next block begins.
// - blockLosses counts the lost greedy games of the running block, at most one per game.
// - Every closed block adds TestBlockGames to totalTestGames, and its losses to
//   totalLosses.
// - finished is set only when testBlocksDone reaches testBlockLimit.
// - The counters only grow, except testGameNo and blockLosses, which go back to 0 when a
//   block begins.
void checkSchedule([[maybe_unused]] const Learner& learner) {
    assert(!learner.greedyMode || learner.testMode);
    assert(learner.testGameNo >= 0 && learner.testGameNo <= TestBlockGames + 1);
    assert(learner.blockLosses >= 0 && learner.blockLosses <= learner.testGameNo);
    assert(learner.totalTestGames == TestBlockGames * learner.testBlocksDone);
    assert(learner.totalLosses >= 0 && learner.totalLosses <= learner.totalTestGames);
    assert(!learner.finished || learner.testBlocksDone >= learner.testBlockLimit);
}

// The block's games begin at the next game start; a game still running now is finished as
// it began, with exploratory moves.
void beginTestBlock(Learner& learner) {
    learner.testMode = true;
    learner.testGameNo = 0;
    learner.blockLosses = 0;
}

// Ends a decided game and learns from it, by the traces its moves left.
void endGame(Learner& learner, GameResult result, bool greedyGame) {
    if (result == ResultTeacherWins && greedyGame) {
        ++learner.blockLosses;
    }
    learner.gameOver = true;
    if (batchesGame(learner)) {
        learner.batch.endGame(rewardOf(result));
        if (learner.batch.full()) {
            settleLearning(learner);
        }
    } else {
        learn(learner.cellTables, rewardOf(result));
    }
}

void teacherOpens(Learner& learner) {
    learner.board = withMark(learner.board, TeacherOpeningCell, MarkTeacher);
    drawBoard(learner);
}

// The training opponent's opening: the teacher's in the centre, or a random one.
void opponentOpens(Learner& learner) {
    if (movesAtRandom(learner.settings.opponent, learner.random)) {
        randomOpponentMove(learner);
    } else {
        teacherOpens(learner);
    }
}

void closeTestBlock(Learner& learner) {
    learner.totalTestGames += learner.testGameNo - 1;
    learner.totalLosses += learner.blockLosses;
    learner.testMode = false;
    learner.greedyMode = false;
    reportScores(learner);
    ++learner.testBlocksDone;
    if (learner.testBlocksDone >= learner.testBlockLimit) {
        learner.finished = true;
        notify(learner, &RunObserver::runFinished);
    }
}

}  // namespace

void trainCycle(Learner& learner, std::int32_t testBlockLimit, bool showMoves) {
    learner.showMoves = showMoves;
    notify(learner, &RunObserver::cycleBegun, learner.cycle);
    learner.testBlockLimit = testBlockLimit;

    ++learner.cycle;
    if (learner.cycle % learner.settings.interval == 0) {
        beginTestBlock(learner);
    }
    if (learner.gameOver) {
        startGame(learner);
    }

    const bool greedyGame = learner.greedyMode;
    if (greedyGame) {
        // The greedy move reads the statistics, which must have learned every game before.
        settleLearning(learner);
        greedyMove(learner);
    } else {
        exploratoryMove(learner);
    }
    // A move never completes the other player's line, so after the learner's move the
    // game can only be open or drawn, and after the teacher's a teacher win or a draw.
    GameResult result = judge(learner.board);
    if (result == ResultOpen) {
        opponentMove(learner, greedyGame);
        result = judge(learner.board);
    }
    if (result != ResultOpen) {
        endGame(learner, result, greedyGame);
    }
    assert(learner.greedyMode == greedyGame);
    // The run's last cycle still makes its move; whoever reads the learner next reads it
    // settled.
    if (learner.finished) {
        settleLearning(learner);
    }
    checkSchedule(learner);
}

void trainUntilFinished(Learner& learner, std::int32_t testBlockLimit) {
    while (!learner.finished) {
        trainCycle(learner, testBlockLimit, false);
    }
}

std::unique_ptr<Learner> trainedLearner(std::uint32_t second, std::int32_t blocks,
                                        const TrainingSettings& settings) {
    auto learner = std::make_unique<Learner>(frozenClock(second), nullptr, settings);
    trainUntilFinished(*learner, blocks);
    return learner;
}

void learnFromGame(Learner& learner, const Game& game) {
    if (game.abandoned()) {
        return;
    }
    assert(game.over());
    settleLearning(learner);
    clearTraces(learner.cellTables);
    for (std::size_t m = 0; m < game.moves().size(); ++m) {
        if (game.moverOf(m) == MarkLearner) {
            const TableCell cell = game.moves()[m];
            encodeBoard(game.boardAfter(m), learner.pool);
            recordTrace(*learner.cellTables[static_cast<std::size_t>(cell.index)],
                        learner.pool.values());
        }
    }
    learn(learner.cellTables, rewardOf(game.result()));
    clearTraces(learner.cellTables);
}

void startGame(Learner& learner) {
    learner.gameOver = false;
    clearTraces(learner.cellTables);
    learner.board = EmptyBoard;
    if (learner.testMode) {
        ++learner.testGameNo;
        if (learner.testGameNo > TestBlockGames) {
            closeTestBlock(learner);
        }
    }
    if (learner.testMode) {
        if (teacherOpensTestGame(learner.testGameNo)) {
            teacherOpens(learner);
        }
        learner.greedyMode = true;
    } else if (learner.random.draw() % 2 == 1) {
        opponentOpens(learner);
    }
    checkSchedule(learner);
}

void reportScores(const Learner& learner) {
    notify(
        learner, &RunObserver::blockClosed,
        BlockReport{.blockLosses = learner.blockLosses,
                    .totalLosses = learner.totalLosses,
                    .totalGames = learner.totalTestGames,
                    .percentNotLost = percentNotLost(learner.totalLosses, learner.totalTestGames),
                    .cycles = learner.cycle});
}

}  // namespace ttt
