/*
 * Tests the training settings from their names and phrases to their effect on whole runs. Scripted
 * draws pin how many random numbers an opponent uses and what it does with them. The last test
 * trains a Learner and compares its reports and table totals with plainRun, a second,
 * straightforward loop over the same rules. Both take their numbers from one seeded sequence, so a
 * single draw too many or in another place changes what follows.
 */
#include "driver/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "driver/judging.h"
#include "driver/learner.h"
#include "driver/moves.h"
#include "driver/random.h"
#include "driver/training.h"
#include "game/judge.h"
#include "game/minimax.h"
#include "learning/exploratory_move.h"
#include "learning/greedy_move.h"
#include "learning/learn.h"
#include "subjects/encoding.h"
#include "subjects/generation.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::ScriptedDraws;

// A file knows only the names that opponentName writes; a command line also takes mixed:0
// and mixed:100 for perfect and random. P is plain digits, 1 to 99, everywhere.
TEST(Opponent, NamesReadBackAndNothingElseIsAnOpponent) {
    struct Case {
        const char* name;
        // An empty optional means that the name is refused from that source.
        std::optional<std::int32_t> inFile;
        std::optional<std::int32_t> onCommandLine;
    };
    const std::vector<Case> cases = {
        {"perfect", 0, 0},      {"random", 100, 100}, {"mixed:1", 1, 1},
        {"mixed:99", 99, 99},   {"mixed:50", 50, 50}, {"mixed:0", {}, 0},
        {"mixed:100", {}, 100}, {"mixed:00", {}, {}}, {"mixed:-0", {}, {}},
        {"mixed:050", {}, {}},  {"mixed:05", {}, {}}, {"mixed:0100", {}, {}},
        {"mixed:101", {}, {}},  {"mixed:", {}, {}},   {"mixed:-5", {}, {}},
        {"mixed:+5", {}, {}},   {"mixed:5x", {}, {}}, {"mixed: 5", {}, {}},
        {"Perfect", {}, {}},    {"", {}, {}},         {"mixed", {}, {}},
        {"mixed:999", {}, {}},
    };
    for (const Case& c : cases) {
        for (const NameSource source : {NameSource::File, NameSource::CommandLine}) {
            const std::optional<std::int32_t>& expected =
                source == NameSource::File ? c.inFile : c.onCommandLine;
            const std::optional<Opponent> opponent = opponentNamed(c.name, source);
            // This has to be an ASSERT, because the lines below dereference both optionals.
            ASSERT_EQ(opponent.has_value(), expected.has_value()) << c.name;
            if (opponent) {
                EXPECT_EQ(opponent->randomPercent, *expected) << c.name;
                // The name is read back without a source argument. An opponent given as mixed:0 on
                // the command line must therefore be written under a name that a file accepts,
                // which mixed:0 is not.
                EXPECT_EQ(opponentNamed(opponentName(*opponent)), opponent)
                    << "a file reads back the name it was given";
            }
        }
    }
}

// Every setting's phrase, its text and the value the table reads, as the lab writes them.
TEST(SettingsTable, NamesEverySettingOnceAndWritesItsPhrases) {
    const TrainingSettings settings{
        .opponent = {.randomPercent = 30}, .attempts = 4000, .interval = 200};
    EXPECT_EQ(settingPhrases(settings),
              (std::array<std::string, 3>{"opponent mixed:30", "attempts 4000", "interval 200"}));
    EXPECT_EQ(settingsText(ProgramSettings), "");
    EXPECT_EQ(settingsNamed(ProgramSettings), "the program's settings");
    // Settings equal to the program's are left out of the text, so the opponent and the interval
    // do not appear.
    EXPECT_EQ(settingsText({.opponent = {}, .attempts = 4000, .interval = TestInterval}),
              "attempts 4000");
    for (const Setting& setting : TrainingSettingsTable) {
        // The addresses are compared: the lookup returns the table's own entry, not a copy.
        EXPECT_EQ(settingNamed(setting.name), &setting);
        TrainingSettings changed = ProgramSettings;
        // One setting at a time goes to its maximum, so the text must be that setting's phrase
        // alone. This needs a maximum that differs from the program's value, since an equal one
        // would leave the text empty.
        setting.field(changed) = setting.max;
        EXPECT_EQ(setting.valueIn(changed), setting.max) << setting.name;
        EXPECT_EQ(settingsText(changed), settingPhrase(setting, changed)) << setting.name;
        EXPECT_GE(setting.valueIn(ProgramSettings), setting.min) << setting.name;
        EXPECT_LE(setting.valueIn(ProgramSettings), setting.max) << setting.name;
    }
    EXPECT_EQ(settingNamed("blocks"), nullptr);
}

// Which numbers each opponent draws for a move, in order: the teacher and the random mover
// none to choose, a mixed one one number r, random when r mod 100 < P; a random move one
// number r, the (r mod e)-th empty cell in board-index order.
TEST(Opponent, EachSettingDrawsItsNumbersInOrder) {
    struct Case {
        std::int32_t percent;
        std::uint32_t draw;
        bool random;
        std::size_t draws;
    };
    // With P = 30, 129 leaves 29 and moves at random, while 130 leaves 30 and does not. At 0 and
    // 100 the answer is fixed and no number is used.
    const std::vector<Case> cases = {
        {0, 0, false, 0},  {100, 0, true, 0}, {30, 129, true, 1}, {30, 130, false, 1},
        {1, 100, true, 1}, {1, 1, false, 1},  {99, 98, true, 1},  {99, 199, false, 1},
    };
    for (const Case& c : cases) {
        ScriptedDraws draws({c.draw});
        EXPECT_EQ(movesAtRandom(Opponent{.randomPercent = c.percent}, draws), c.random)
            << c.percent << " " << c.draw;
        EXPECT_EQ(draws.used(), c.draws);
    }
    // Board indices run down the columns, a1 a2 a3 b1 and so on: the empty cells a2, c2 and
    // c3 are board indices 1, 7 and 8.
    const Board board = boardFromRows("CCA", ".A.", "AC.");
    // Three cells are empty, so r mod 3 picks among them: 2147483647, the largest draw, leaves 1
    // and takes the second one, cell 7.
    const std::vector<std::pair<std::uint32_t, int>> picks = {
        {0, 1}, {1, 7}, {2, 8}, {3, 1}, {2147483647, 7}};
    for (const auto& [draw, cell] : picks) {
        ScriptedDraws draws({draw});
        EXPECT_EQ(RandomMover(draws).move(board, MarkTeacher), toTable(BoardCell(cell))) << draw;
        EXPECT_EQ(draws.used(), 1u);
    }
    ScriptedDraws opening({8});
    EXPECT_EQ(RandomMover(opening).move(EmptyBoard, MarkTeacher), toTable(BoardCell(8)));
}

// The run of a start second under `settings`, written out plainly from the rules of the
// training: its block reports, and its tables' totals at the end.
struct PlainRun {
    std::vector<BlockReport> reports;
    // Two entries per table in table order, sumBoth before countBoth. The test fills its own list
    // the same way.
    std::vector<float> totals;
};

PlainRun plainRun(std::uint32_t second, const TrainingSettings& settings, std::int32_t blocks) {
    Random random;
    SubjectPool pool(poolCapacity(settings.attempts));
    appendBaseSubjects(pool);
    // Seeding comes before the composites are made, because they use the first numbers of the
    // sequence and the training goes on from there.
    random.seed(second);
    appendRandomComposites(
        pool, random, [] {}, settings.attempts);
    CellTables tables = makeCellTables(pool.capacity());
    for (std::size_t j = 0; j < pool.size(); ++j) {
        registerSubject(tables);
    }
    const auto atRandom = [&] {
        const std::int32_t p = settings.opponent.randomPercent;
        // The short circuits decide how many numbers are used: none for 0 or 100, one for any
        // other percentage.
        return p == 100 || (p > 0 && static_cast<std::int32_t>(random.draw() % 100) < p);
    };
    const auto randomCell = [&](const Board& board) {
        // The list is in rising board order. The board must have an empty cell, or the modulus
        // below would be taken by zero.
        std::vector<int> empty;
        for (int k = 0; k < CellCount; ++k) {
            if (board[k] == MarkEmpty) {
                empty.push_back(k);
            }
        }
        return BoardCell(empty[random.draw() % empty.size()]);
    };
    PlainRun run;
    std::int32_t cycle = 0, game = 0, losses = 0, totalLosses = 0;
    // Starting with a finished game makes the first cycle set up a board. The flag testing asks
    // for a test block, while greedy is set when a test game really starts, so a training game
    // still running at that point ends under the training rules.
    bool over = true, testing = false, greedy = false;
    Board board = EmptyBoard;
    for (;;) {
        ++cycle;
        if (cycle % settings.interval == 0) {
            testing = true;
            game = 0;
            losses = 0;
        }
        if (over) {
            over = false;
            clearTraces(tables);
            board = EmptyBoard;
            // The block closes when one more game would start. With ten games to a block, the
            // eleventh start writes the report.
            if (testing && ++game > TestBlockGames) {
                totalLosses += losses;
                // The new report is not in the list yet, hence the 1: with two reports stored and
                // ten games to a block, this gives 30.
                const auto games =
                    TestBlockGames * static_cast<std::int32_t>(run.reports.size() + 1);
                run.reports.push_back(
                    {losses, totalLosses, games, percentNotLost(totalLosses, games), cycle});
                // With both flags cleared, the same cycle goes on to open a training game, unless
                // this was the last block. In that case the loop ends before another number is
                // drawn.
                testing = greedy = false;
                if (static_cast<std::int32_t>(run.reports.size()) == blocks) {
                    break;
                }
            }
            if (testing) {
                greedy = true;
                // The teacher opens the odd test games in the centre and the learner the even
                // ones, with no draw.
                if (game % 2 == 1) {
                    board[4] = MarkTeacher;
                }
            } else if (random.draw() % 2 == 1) {
                // Up to three numbers are used, in this order: who opens, whether the opening is
                // random, and which cell. With P = 35, the draws 7, 120 and 12 let the teacher
                // open at random in cell 3, as 12 mod 9 is 3.
                board[static_cast<std::size_t>(atRandom() ? randomCell(board).index : 4)] =
                    MarkTeacher;
            }
        }
        // The board is encoded before the learner's mark is set. The choice and the trace both use
        // these values, so they describe the position the learner had to decide on.
        encodeBoard(board, pool);
        const TableCell cell = greedy ? chooseGreedyCell(board, tables, pool.values())
                                      : toTable(pickExploratoryCell(board, random));
        board[static_cast<std::size_t>(toBoard(cell).index)] = MarkLearner;
        recordTrace(*tables[static_cast<std::size_t>(cell.index)], pool.values());
        GameResult result = judge(board);
        if (result == ResultOpen) {
            // In a test game atRandom is not called, so the reply uses no number and is the
            // teacher's own.
            const BoardCell reply =
                !greedy && atRandom() ? randomCell(board) : teacherReplyCell(board);
            board[static_cast<std::size_t>(reply.index)] = MarkTeacher;
            result = judge(board);
        }
        if (result != ResultOpen) {
            over = true;
            const bool lost = result == ResultTeacherWins;
            // A loss counts in greedy games alone, so the training game that a block finds running
            // does not enter its score.
            losses += lost && greedy ? 1 : 0;
            // A draw teaches the same value as a win.
            learn(tables, lost ? -1 : 1);
        }
    }
    for (const auto& table : tables) {
        run.totals.push_back(table->sumBoth);
        run.totals.push_back(table->countBoth);
    }
    return run;
}

// Every setting's run follows the rules written out above: the same reports, cycle for
// cycle, and the same learning in every table. A random opponent lets the learner win,
// which counts as not lost.
TEST(Training, VariantRunsFollowTheirDrawingRules) {
    struct Case {
        std::uint32_t second;
        TrainingSettings settings;
        std::int32_t blocks;
    };
    const std::vector<Case> cases = {
        {1767225600, {.opponent = {100}, .attempts = 300, .interval = 120}, 3},
        {1767225601, {.opponent = {35}, .attempts = 1, .interval = 60}, 4},
        {7, {.opponent = {0}, .attempts = 2500, .interval = 97}, 2},
        {1767225602, {.opponent = {99}, .attempts = 8000, .interval = 200}, 2},
    };
    for (const Case& c : cases) {
        BlockRecorder recorder;
        // The recorder is declared before the learner, which holds a pointer to it and so has to
        // be destroyed first.
        Learner learner([&] { return static_cast<std::time_t>(c.second); }, &recorder, c.settings);
        trainUntilFinished(learner, c.blocks);
        const PlainRun plain = plainRun(c.second, c.settings, c.blocks);
        EXPECT_EQ(recorder.reports, plain.reports) << opponentName(c.settings.opponent);
        std::vector<float> totals;
        for (const auto& table : learner.cellTables) {
            totals.push_back(table->sumBoth);
            totals.push_back(table->countBoth);
        }
        // The totals are compared without a tolerance, so even the rounding of the floats has to
        // agree.
        EXPECT_EQ(totals, plain.totals);
        EXPECT_LE(learner.pool.size(), poolCapacity(c.settings.attempts));
    }
}

}  // namespace
}  // namespace ttt
