#include "driver/training.h"

#include <cassert>
#include <string_view>

#include "driver/board_view.h"
#include "driver/learner.h"
#include "driver/moves.h"
#include "game/judge.h"
#include "learning/cell_table.h"

namespace ttt {

namespace {

constexpr int CycleRow = 8;
constexpr int BlockScoreRow = 9;
constexpr int TotalScoreRow = 10;
constexpr int ScoreColumn = 32;

// The figures are written over blanks as wide as the widest value: two digits of teacher
// wins, and "100 %" with room to spare.
constexpr std::string_view BlockLossesBlank = "  ";
constexpr std::string_view PercentBlank = "       ";

// Ends a decided game and learns from it. Only a teacher win is a loss; the learner
// cannot win, since the teacher never loses, but should it ever complete a line the game
// ends like one that was not lost.
void endGame(Learner& learner, GameResult result, bool greedyGame) {
    const bool lost = result == ResultTeacherWins;
    if (lost && greedyGame) {
        ++learner.blockLosses;
    }
    learner.gameOver = true;
    learn(learner, lost ? RewardLoss : RewardDraw);
}

void teacherOpens(Learner& learner) {
    learner.board[TeacherOpeningCell] = MarkTeacher;
    drawBoard(learner);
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
        learner.console.lineEnd();
    }
}

void writeOverBlank(Console& console, int row, std::string_view blank) {
    console.moveTo(ScoreColumn, row);
    console.write(blank);
    console.moveTo(ScoreColumn, row);
}

}  // namespace

void trainCycle(Learner& learner, std::int32_t testBlockLimit, bool showMoves) {
    learner.showMoves = showMoves;
    learner.console.moveTo(1, CycleRow);
    learner.console.write("Cycle : ");
    learner.console.write(learner.cycle);
    learner.testBlockLimit = testBlockLimit;

    ++learner.cycle;
    if (learner.cycle % TestInterval == 0) {
        // The block's games begin at the next game start; a game still running now is
        // finished as it began, with exploratory moves.
        learner.testMode = true;
        learner.testGameNo = 0;
        learner.blockLosses = 0;
    }
    if (learner.gameOver) {
        startGame(learner);
    }

    // greedyMode changes only at a game start, so the whole game is greedy or not.
    const bool greedyGame = learner.greedyMode;
    if (greedyGame) {
        greedyMove(learner);
    } else {
        exploratoryMove(learner);
    }
    // A move never completes the other player's line, so after the learner's move the
    // game can only be open or drawn, and after the teacher's a teacher win or a draw.
    GameResult result = judge(learner.board);
    if (result == ResultOpen) {
        teacherMove(learner);
        result = judge(learner.board);
    }
    if (result != ResultOpen) {
        endGame(learner, result, greedyGame);
    }
}

void trainUntilFinished(Learner& learner, std::int32_t testBlockLimit,
                        const CycleObserver& afterCycle) {
    while (!learner.finished) {
        trainCycle(learner, testBlockLimit, false);
        if (afterCycle) {
            afterCycle(learner);
        }
    }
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
        // The teacher opens the odd games of a block and the learner the even ones.
        if (learner.testGameNo % 2 == 1) {
            teacherOpens(learner);
        }
        learner.greedyMode = true;
    } else if (learner.random.draw() % 2 == 1) {
        teacherOpens(learner);
    }
}

void reportScores(Learner& learner) {
    Console& console = learner.console;
    const std::int32_t percent = percentNotLost(learner.totalLosses, learner.totalTestGames);

    console.moveTo(1, BlockScoreRow);
    console.write("Absolute scores 10 games: 0 -- ");
    writeOverBlank(console, BlockScoreRow, BlockLossesBlank);
    console.write(learner.blockLosses);

    console.moveTo(1, TotalScoreRow);
    console.write("Score in ");
    console.write(learner.totalTestGames);
    console.write(" games: ");
    writeOverBlank(console, TotalScoreRow, PercentBlank);
    console.write(percent);
    console.write(" %");
}

std::int32_t percentNotLost(std::int32_t losses, std::int32_t games) {
    assert(games > 0);
    // Exact integers: a quotient taken in floating point first can land just below a
    // whole percent, and the lost share would truncate one too low (53 losses in 100
    // would show 48 %).
    const std::int64_t lostPercent = std::int64_t{100} * losses / games;
    return static_cast<std::int32_t>(100 - lostPercent);
}

}  // namespace ttt
