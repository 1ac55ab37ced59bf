/*
 * Drives a learner through training cycles, game starts, test blocks and score reports, and checks
 * the resulting state and printed output. Most tests build a learner, set the fields that matter,
 * call trainCycle or a narrower function, and then read the board, counters, tables and random
 * generator. Printed output is replayed on a simulated screen, so the checks see rows as a
 * terminal would show them. Observers collect block reports and drawn boards that the learner
 * itself does not keep. Where a test reads what a finished game taught, it calls settleLearning
 * first.
 */
#include "driver/training.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "driver/learner.h"
#include "support/fixtures.h"
#include "support/screen.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::countMarks;
using support::QuietLearner;
using support::Screen;

// Whether any record of the table has learned from a game.
bool learnedAnything(const Learner& learner) {
    // A record counts as untouched while both its counts are exactly 1, so the comparison is
    // against 1 and not 0. One differing record in one table is enough to return true.
    for (const auto& table : learner.cellTables) {
        for (std::size_t j = 0; j < table->size; ++j) {
            if (table->countTrue[j] != 1.0f || table->countFalse(j) != 1.0f) {
                return true;
            }
        }
    }
    return false;
}

TEST(TrainCycle, FirstCycleShowsZeroStartsAGameAndStoresBothArguments) {
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    trainCycle(learner, 4, true);

    Screen screen;
    screen.play(quiet.shown());
    EXPECT_EQ(screen.row(8), "Cycle : 0");
    EXPECT_EQ(learner.cycle, 1);
    EXPECT_EQ(learner.testBlockLimit, 4);
    EXPECT_TRUE(learner.showMoves);
    EXPECT_FALSE(learner.gameOver) << "no game ends in its first cycle";
    EXPECT_EQ(countMarks(learner.board, MarkLearner), 1);
    // The learner has already moved, yet no count has changed: a move by itself teaches nothing,
    // and learning waits for the end of the game.
    EXPECT_FALSE(learnedAnything(learner));

    // The second call passes different arguments, which shows that both are stored on each call
    // and not just on the first.
    trainCycle(learner, 10, false);
    EXPECT_EQ(learner.testBlockLimit, 10);
    EXPECT_FALSE(learner.showMoves);
}

TEST(TrainCycle, TheCallThatShows119BeginsTheFirstBlock) {
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    // The cycle number is shown before it is incremented, so these 119 calls show 0 to 118 and
    // leave the counter at 119.
    for (int call = 0; call < 119; ++call) {
        trainCycle(learner, 10, false);
        ASSERT_FALSE(learner.testMode) << "after the call that showed " << call;
    }
    // This escape sequence moves the cursor to row 4, column 4. The tests take its presence in the
    // output as the sign that a board was drawn.
    EXPECT_EQ(quiet.shown().find("\x1b[4;4H"), std::string::npos) << "no board so far";
    trainCycle(learner, 10, false);
    Screen screen;
    screen.play(quiet.shown());
    EXPECT_EQ(screen.row(8), "Cycle : 119");
    EXPECT_TRUE(learner.testMode);
    EXPECT_EQ(learner.cycle, 120);
}

// Cycles that decide the game. In `lost` every learner move lets the teacher complete one
// of three lines; in `fillsTheLastCell` the learner's move draws; in
// `learnerCompletesALine` the only empty cell gives the learner a line.
TEST(TrainCycle, DecidedGamesEndAndLearnWithTheirReward) {
    // The teacher threatens cells 1, 6 and 8, counting from 0 along the rows. The learner can
    // block one of them at most, so whichever of the four empty cells it takes, the teacher wins
    // in the same cycle.
    const Board lost = boardFromRows("C.C", "AC.", ".A.");
    const Board fillsTheLastCell = boardFromRows("CAC", "CAA", "AC.");
    const Board learnerCompletesALine = boardFromRows("AA.", "CCA", "ACC");
    struct Case {
        const char* what;
        Board board;
        bool testMode, greedyMode;
        int blockLosses;
        float learnedSum;  // in the table of the learner's move
    };
    // The second and third cases differ only in greedyMode, and only the greedy game adds to
    // blockLosses. A game begun before the block is thus kept out of the score although it ends
    // inside it.
    const Case cases[] = {
        {"a lost training game", lost, false, false, 0, -1.0f},
        {"a lost exploratory game inside a test block", lost, true, false, 0, -1.0f},
        {"a lost test game", lost, true, true, 1, -1.0f},
        {"the learner's move draws", fillsTheLastCell, false, false, 0, 1.0f},
        {"the learner's move draws a test game", fillsTheLastCell, true, true, 0, 1.0f},
        {"a learner line, which no run reaches, ends the game unlost", learnerCompletesALine, true,
         true, 0, 1.0f},
    };
    for (const Case& c : cases) {
        QuietLearner quiet;
        Learner& learner = quiet.learner;
        // Cycle 5 is far from 120, where the first block begins, so the modes set below stay in
        // force. Clearing gameOver makes trainCycle continue from the board placed here instead of
        // starting a new game.
        learner.cycle = 5;
        learner.gameOver = false;
        learner.board = c.board;
        learner.testMode = c.testMode;
        learner.greedyMode = c.greedyMode;
        learner.testGameNo = c.testMode ? 1 : 0;
        trainCycle(learner, 10, false);
        settleLearning(learner);

        EXPECT_TRUE(learner.gameOver) << c.what;
        EXPECT_EQ(learner.blockLosses, c.blockLosses) << c.what;
        // The learner's move is found as the cell that was empty in the case's board and holds its
        // mark now. If there is none, -1 remains and the assertion stops the test before the value
        // is used as an index.
        int moved = -1;
        for (int k = 0; k < CellCount; ++k) {
            if (c.board[k] == MarkEmpty && learner.board[k] == MarkLearner) {
                moved = k;
            }
        }
        ASSERT_GE(moved, 0) << c.what;
        // Tables are indexed in table order and boards in board order, so the cell must be
        // converted before its table is looked up.
        const TableCell t = toTable(BoardCell(moved));
        // The cell was empty when the learner chose it, so the record for its being empty was true
        // of that position and must hold the game's reward.
        EXPECT_EQ(learner.cellTables[t.index]->sumTrue[baseSubjectIndex(MarkEmpty, t)],
                  c.learnedSum)
            << c.what;
        const bool teacherMoved =
            countMarks(learner.board, MarkTeacher) > countMarks(c.board, MarkTeacher);
        EXPECT_EQ(teacherMoved, c.learnedSum < 0)
            << c.what << ": the teacher moves only while open";
        const bool shown = quiet.shown().find("\x1b[4;4H") != std::string::npos;
        EXPECT_EQ(shown, c.testMode) << c.what;
    }
}

TEST(StartGame, ClearsTheTracesOfAllNineTables) {
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    // Every table gets a trace first, as otherwise the check below would pass even if startGame
    // cleared nothing.
    for (const auto& table : learner.cellTables) {
        recordTrace(*table, learner.pool.values());
    }
    startGame(learner);
    for (int t = 0; t < CellCount; ++t) {
        EXPECT_TRUE(support::untraced(*learner.cellTables[t])) << "table " << t;
    }
}

TEST(StartGame, ATrainingStartDrawsOnceAndTheTeacherOpensOnOdd) {
    for (int start = 0; start < 8; ++start) {
        QuietLearner quiet;
        Learner& learner = quiet.learner;
        // Skipping 0 to 7 draws gives each round a different generator state. The copy is taken
        // after the skips and before startGame, so it can predict the draw that decides who opens.
        for (int skip = 0; skip < start; ++skip) {
            learner.random.draw();
        }
        Random replay = learner.random;
        // A used board and a recorded trace are left behind on purpose, to show that startGame
        // removes both.
        learner.board = boardFromRows("CA.", "...", "...");
        recordTrace(*learner.cellTables[2], learner.pool.values());
        startGame(learner);

        const bool teacherOpens = replay.draw() % 2 == 1;
        Board expected{};
        expected[4] = teacherOpens ? MarkTeacher : MarkEmpty;
        EXPECT_EQ(learner.board, expected);
        // The copy has drawn once, so the next values are expected to agree when startGame has
        // drawn once too.
        EXPECT_EQ(learner.random.draw(), replay.draw()) << "exactly one draw";
        EXPECT_EQ(learner.cellTables[2]->trace(0), 0.0f);
        EXPECT_FALSE(learner.gameOver);
        EXPECT_FALSE(learner.greedyMode);
        EXPECT_EQ(quiet.shown(), "") << "a training start draws nothing";
    }
}

// Runs cycles up to the call that closes the first block, and records who opened each
// test game.
TEST(TestBlock, TenGreedyGamesWithTheTeacherOpeningTheOddOnes) {
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    std::vector<int> teacherOpened;
    int games = 0;
    while (learner.testBlocksDone == 0) {
        // Outside test mode the number counts as 0, so the first test game is noticed when it
        // becomes 1. The generator is copied before the call, to compare afterwards.
        const std::int32_t before = learner.testMode ? learner.testGameNo : 0;
        const Random replay = learner.random;
        trainCycle(learner, 10, false);
        if (learner.testMode && learner.testGameNo != before) {
            ++games;
            EXPECT_EQ(learner.testGameNo, games);
            EXPECT_TRUE(learner.greedyMode);
            // One learner move and one teacher reply follow the opening in this cycle.
            if (countMarks(learner.board, MarkTeacher) == 2) {
                teacherOpened.push_back(games);
            }
            Random untouched = replay;
            // This comparison covers the whole cycle, the greedy move and the teacher's reply
            // included. It also advances the learner's own generator by one draw, which no later
            // check depends on.
            EXPECT_EQ(learner.random.draw(), untouched.draw()) << "test starts draw nothing";
        }
    }
    // The closing call raises testGameNo from 10 to 11 as well. The count stays at 10 only because
    // testMode is already off when that call returns.
    EXPECT_EQ(games, TestBlockGames);
    EXPECT_EQ(teacherOpened, (std::vector<int>{1, 3, 5, 7, 9}));
    // The call that closed the block also started a training game and played its first move.
    EXPECT_EQ(learner.testGameNo, TestBlockGames + 1);
    EXPECT_EQ(learner.totalTestGames, TestBlockGames);
    EXPECT_EQ(learner.testBlocksDone, 1);
    EXPECT_FALSE(learner.greedyMode);
    EXPECT_FALSE(learner.gameOver);
    EXPECT_EQ(countMarks(learner.board, MarkLearner), 1);
}

TEST(TestBlock, TheRunEndsAtTheCloseOfTheLimitingBlock) {
    struct Case {
        std::int32_t limit;
        std::int32_t blocks;
    };
    // Limits of 0 and -3 still give one block, since the limit takes effect only when a block
    // closes. A limit of 3 gives three blocks and 30 test games.
    for (const Case c : {Case{1, 1}, Case{0, 1}, Case{-3, 1}, Case{3, 3}}) {
        QuietLearner quiet;
        Learner& learner = quiet.learner;
        while (!learner.finished) {
            trainCycle(learner, c.limit, false);
        }
        EXPECT_EQ(learner.testBlocksDone, c.blocks) << "limit " << c.limit;
        EXPECT_EQ(learner.totalTestGames, TestBlockGames * c.blocks);
        // The cycle that finished the run still made its moves, and showed none of them.
        EXPECT_EQ(countMarks(learner.board, MarkLearner), 1);
        const std::string out = quiet.shown();
        EXPECT_EQ(out.substr(out.size() - 3), " %\n") << "the line end closes the output";
    }
}

// Two reports in turn on one screen: the second's shorter figures leave nothing of the
// first's behind.
TEST(ReportScores, WritesBothLinesAtColumn32OverOlderValues) {
    struct Report {
        std::int32_t blockLosses, totalLosses, totalTestGames;
        std::string row9, row10;
    };
    // The first label with its opponent's zero and dashes, and the second with its 12 spaces, both
    // fill 31 columns, so the last figures start at column 32. In the second report 3 losses in 20
    // games are 15 percent, which leaves 85.
    const Report reports[] = {
        {10, 0, 10, "Absolute scores 10 games: 0 -- 10",
         "Score in 10 games: " + std::string(12, ' ') + "100 %"},
        {3, 3, 20, "Absolute scores 10 games: 0 -- 3",
         "Score in 20 games: " + std::string(12, ' ') + "85 %"},
    };
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    Screen screen;
    for (const Report& report : reports) {
        learner.blockLosses = report.blockLosses;
        learner.totalLosses = report.totalLosses;
        learner.totalTestGames = report.totalTestGames;
        // The output is emptied between reports while the screen is kept, so the second report is
        // played once, over what the first left.
        quiet.out.str("");
        reportScores(learner);
        screen.play(quiet.shown());
        EXPECT_EQ(screen.row(9), report.row9);
        EXPECT_EQ(screen.row(10), report.row10);
    }
    EXPECT_TRUE(screen.problems().empty());
}

// Keeps the cycles of every score report.
class CycleRecorder final : public RunObserver {
public:
    void blockClosed(const BlockReport& report) override { cycles.push_back(report.cycles); }
    std::vector<std::int32_t> cycles;
};

// The bounds follow from the schedule: a block begins at 120 b, the game in flight takes at
// most four more cycles, and ten games take 25 to 45. Every block of real runs closes
// within them.
TEST(ReportScores, EveryBlockClosesWithinTheCyclesThatTheTrainingAllows) {
    // For block 1 the least is 120 + 25 = 145 and the most 120 + 4 + 45 = 169. For block 1000 the
    // most is 120000 + 49 = 120049.
    EXPECT_EQ(blockCloseCycles(1).min, 145);
    EXPECT_EQ(blockCloseCycles(1).max, 169);
    EXPECT_EQ(blockCloseCycles(1000).max, 120049);
    for (std::time_t second = 1767225600; second < 1767225620; ++second) {
        // The learner holds a pointer to the recorder, so the recorder is declared first and
        // outlives it.
        CycleRecorder recorder;
        Learner learner(support::fixedClock(second), &recorder);
        trainUntilFinished(learner, 10);
        for (std::size_t b = 0; b < recorder.cycles.size(); ++b) {
            const auto block = static_cast<std::int32_t>(b + 1);
            const CycleRange range = blockCloseCycles(block);
            ASSERT_GE(recorder.cycles[b], range.min) << second << " block " << block;
            ASSERT_LE(recorder.cycles[b], range.max) << second << " block " << block;
        }
    }
}

TEST(ReportScores, PercentNotLostRoundsTheLostShareDownAndSoTheShareNotLostUp) {
    struct Case {
        std::int32_t losses, games, percent;
    };
    // One loss in 30 games is 3.33 percent, rounded down to 3, which gives 97. For the large
    // cases, 21,474,836 times 100 is 2,147,483,600 and still fits a signed 32-bit integer, while
    // one loss more gives 2,147,483,700 and does not.
    const Case cases[] = {
        {0, 10, 100},
        {10, 10, 0},
        {1, 30, 97},
        {3, 20, 85},
        {3, 10, 70},
        {53, 100, 47},
        {59, 100, 41},
        {1, 100, 99},
        // On either side of the most losses whose hundredfold fits 32 bits, and far beyond.
        {21'474'836, 21'474'837, 1},
        {21'474'837, 21'474'837, 0},
        {21'474'837, 21'474'838, 1},
        {2'000'000'000, 2'100'000'000, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(percentNotLost(c.losses, c.games), c.percent) << c.losses << " of " << c.games;
    }
}

TEST(TrainedLearner, IsTheRunsLearnerAtItsPrompt) {
    const std::unique_ptr<Learner> learner = trainedLearner(1767225600, 10);
    EXPECT_TRUE(learner->finished);
    EXPECT_EQ(learner->testBlocksDone, 10);
    EXPECT_EQ(learner->totalTestGames, 100);
    EXPECT_EQ(learner->observer, nullptr);
}

// Every board that a run shows while showMoves is set: each move's.
class BoardsShown final : public RunObserver {
public:
    void boardDrawn(const Board& board) override { boards.push_back(board); }
    std::vector<Board> boards;
};

// The game that the boards shown since `from` make: each board one mark more.
Game gameOfBoards(const std::vector<Board>& boards) {
    // The opener is unknown until the first mark appears, so the game is created then, with that
    // mark's side. Later moves pass only the cell, as the game keeps track of whose turn it is.
    std::optional<Game> game;
    Board before = EmptyBoard;
    for (const Board& board : boards) {
        for (int k = 0; k < CellCount; ++k) {
            if (board[k] != before[k]) {
                if (!game) {
                    game.emplace(static_cast<Mark>(board[k]));
                }
                game->play(toTable(BoardCell(k)));
            }
        }
        before = board;
    }
    // At least one board with a mark is required, since otherwise no game exists to be returned.
    return *game;
}

// A finished game taught by learnFromGame teaches what training taught from it, record for
// record: its games against the teacher and the training opponent's, won, drawn and lost.
TEST(LearnFromGame, TeachesAGameAsTrainingTaughtIt) {
    BoardsShown shown;
    Learner trained(support::fixedClock(), nullptr,
                    {.opponent = {.randomPercent = 50}, .attempts = 3000, .interval = 120});
    Learner taught(support::fixedClock(), nullptr, trained.settings);
    std::vector<GameResult> results;
    while (results.size() < 40) {
        trainCycle(trained, 10, false);
        if (!trained.gameOver) {
            continue;
        }
        // A game begins with the next cycle: its boards are watched from there.
        settleLearning(trained);
        // The copy is taken once the previous game's learning is settled, so it holds exactly what
        // the tables knew before the watched game.
        const CellTables before = copyOfCellTables(trained.cellTables);
        trained.observer = &shown;
        shown.boards.clear();
        // gameOver is still true from the previous game here, so the condition can be tested only
        // after a cycle has started the new one.
        do {
            trainCycle(trained, 10, true);
        } while (!trained.gameOver);
        trained.observer = nullptr;
        settleLearning(trained);
        const Game game = gameOfBoards(shown.boards);
        ASSERT_EQ(game.board(), trained.board);
        results.push_back(game.result());
        // The second learner restarts from the copied tables for each game, so a difference can
        // come only from the game just compared and does not carry over.
        taught.cellTables = copyOfCellTables(before);
        learnFromGame(taught, game);
        for (int t = 0; t < CellCount; ++t) {
            const CellTable& a = *trained.cellTables[t];
            const CellTable& b = *taught.cellTables[t];
            ASSERT_EQ(a.sumBoth, b.sumBoth) << t;
            ASSERT_EQ(a.countBoth, b.countBoth) << t;
            for (std::size_t j = 0; j < a.size; ++j) {
                ASSERT_EQ(a.meanTrue[j], b.meanTrue[j]) << t << " " << j;
                ASSERT_EQ(a.sumTrue[j], b.sumTrue[j]) << t << " " << j;
                ASSERT_EQ(a.meanFalse[j], b.meanFalse[j]) << t << " " << j;
            }
            EXPECT_TRUE(support::untraced(b)) << "the traces are cleared after";
        }
    }
    // The comparison covers all three kinds of ending only if each occurred among the 40 games, so
    // their presence is checked too.
    for (const GameResult result : {ResultTeacherWins, ResultDraw, ResultLearnerWins}) {
        EXPECT_NE(std::find(results.begin(), results.end(), result), results.end()) << result;
    }
}

TEST(LearnFromGame, AnAbandonedGameTeachesNothing) {
    Learner learner(support::fixedClock());
    Game game(MarkLearner);
    game.play(TableCell(0));
    game.play(TableCell(4));
    game.abandon();
    // The tables are copied before the call, so the check is that no count moved, whatever values
    // a new learner starts with.
    const CellTables before = copyOfCellTables(learner.cellTables);
    learnFromGame(learner, game);
    for (int t = 0; t < CellCount; ++t) {
        for (std::size_t j = 0; j < learner.pool.size(); ++j) {
            ASSERT_EQ(learner.cellTables[t]->countTrue[j], before[t]->countTrue[j]);
        }
    }
}

TEST(Reward, ATeacherWinIsALossAndEveryOtherEndADraw) {
    EXPECT_EQ(rewardOf(ResultTeacherWins), RewardLoss);
    EXPECT_EQ(rewardOf(ResultDraw), RewardDraw);
    // A learner's win earns no more than a draw, which is why the completed line in the decided
    // games above also expects a sum of 1.
    EXPECT_EQ(rewardOf(ResultLearnerWins), RewardDraw);
}

}  // namespace
}  // namespace ttt
