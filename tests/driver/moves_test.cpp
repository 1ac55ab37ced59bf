/*
 * Tests the learner's two kinds of move and the teacher's reply on boards set up by hand. The
 * learner's moves are checked for the chosen cell and for the traces they leave in the tables. The
 * teacher is checked against a list of replies and then by playing through the learner's possible
 * games. An exploratory move's trace reaches its table through settleLearning, so that call has to
 * come before the traces are read.
 */
#include "driver/moves.h"

#include <gtest/gtest.h>

#include "driver/learner.h"
#include "game/judge.h"
#include "subjects/subject_pool.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::forEachChild;
using support::QuietLearner;
using support::tracedFromValues;
using support::untraced;

// The one cell that differs between two boards, or -1 unless exactly one does.
int changedCell(const Board& before, const Board& after) {
    // The value -1 stands for no difference so far. A second difference also returns -1, so
    // callers that expect a cell fail on too many changes as well as on none.
    int changed = -1;
    for (int k = 0; k < CellCount; ++k) {
        if (before[k] != after[k]) {
            if (changed >= 0) {
                return -1;
            }
            changed = k;
        }
    }
    return changed;
}

// After a learner move into board cell k: only that cell's table is traced, from values
// that describe the board before the mark.
void expectTracedFor(const Learner& learner, int k) {
    // Boards and tables number the cells separately, so the board index has to be converted before
    // it selects a table.
    const TableCell taken = toTable(BoardCell(k));
    for (int t = 0; t < CellCount; ++t) {
        const CellTable& table = *learner.cellTables[t];
        EXPECT_TRUE(t == taken.index ? tracedFromValues(table, learner.pool.values())
                                     : untraced(table))
            << "table " << t;
    }
    const CellTable& table = *learner.cellTables[taken.index];
    // The cell was empty before the move, so the subject saying so is traced as 1 and the one
    // saying the learner holds it as -1. Values encoded after the mark would swap the two signs.
    EXPECT_EQ(table.trace(baseSubjectIndex(MarkEmpty, taken)), 1.0f);
    EXPECT_EQ(table.trace(baseSubjectIndex(MarkLearner, taken)), -1.0f);
}

TEST(LearnerMoves, ExploratoryMoveTakesTheCellOfTheLearnersNextDraws) {
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    learner.board = boardFromRows("C..", ".C.", "A..");
    const Board before = learner.board;
    // A copy of the generator yields the same numbers as the learner will draw, without advancing
    // the learner's own.
    Random replay = learner.random;
    int expected = -1;
    // Cells 0, 2 and 4 are taken on this board. A pair of draws that hits one of them is spent and
    // a new pair is drawn.
    do {
        // The column is drawn in a statement of its own because the order counts. Draws 7 and 5
        // give column 1 and row 2, which is cell 3 * 1 + 2 = 5.
        const auto column = static_cast<int>(replay.draw() % 3);
        expected = 3 * column + static_cast<int>(replay.draw() % 3);
    } while (before[expected] != MarkEmpty);

    exploratoryMove(learner);
    EXPECT_EQ(changedCell(before, learner.board), expected);
    EXPECT_EQ(learner.board[expected], MarkLearner);
    // Equal next numbers show that both generators stand at the same place.
    EXPECT_EQ(learner.random.draw(), replay.draw()) << "no draw beyond the attempts";
    // A training move waits in the batch until the learner is settled.
    EXPECT_TRUE(support::untraced(*learner.cellTables[toTable(BoardCell(expected)).index]));
    settleLearning(learner);
    expectTracedFor(learner, expected);
}

TEST(LearnerMoves, GreedyMoveTakesTheBestCellAndTracesItsTable) {
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    learner.board = boardFromRows("C..", "...", "...");
    // With fresh statistics every cell scores 0; one good mean in table 7, for a subject
    // that holds on this board (the teacher in cell 0), makes that cell the best.
    learner.cellTables[7]->meanTrue[baseSubjectIndex(MarkTeacher, TableCell(0))] = 0.5f;
    greedyMove(learner);
    EXPECT_EQ(changedCell(boardFromRows("C..", "...", "..."), learner.board),
              toBoard(TableCell(7)).index);
    // No settleLearning is needed here: a greedy move's trace is in its table when the call
    // returns.
    expectTracedFor(learner, toBoard(TableCell(7)).index);
}

TEST(LearnerMoves, DrawTheBoardOnlyUnderTheDisplayCondition) {
    struct Case {
        const char* what;
        // A plain function pointer lets the three moves share one table of cases.
        void (*move)(Learner&);
        bool testMode;
        bool shown;
    };
    const Case cases[] = {
        {"exploratory, no flag", exploratoryMove, false, false},
        {"exploratory in a test block", exploratoryMove, true, true},
        {"greedy, no flag", greedyMove, false, false},
        {"greedy in a test block", greedyMove, true, true},
        {"teacher, no flag", teacherMove, false, false},
        {"teacher in a test block", teacherMove, true, true},
    };
    for (const Case& c : cases) {
        QuietLearner quiet;
        quiet.learner.board = boardFromRows("A..", "...", "...");
        quiet.learner.testMode = c.testMode;
        c.move(quiet.learner);
        EXPECT_EQ(quiet.shown().empty(), !c.shown) << c.what;
    }
}

TEST(DrawBoard, ShowsTheBoardOnlyUnderTheDisplayCondition) {
    struct Case {
        bool showMoves, greedyMode, testMode;
    };
    const Case cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {false, false, true}};
    for (const Case& c : cases) {
        QuietLearner quiet;
        quiet.learner.showMoves = c.showMoves;
        quiet.learner.greedyMode = c.greedyMode;
        quiet.learner.testMode = c.testMode;
        drawBoard(quiet.learner);
        const bool shown = c.showMoves || c.greedyMode || c.testMode;
        EXPECT_EQ(quiet.shown().empty(), !shown) << c.showMoves << c.greedyMode << c.testMode;
    }
}

TEST(Teacher, RepliesWithTheLowestIndexOfTheBestScore) {
    struct Case {
        const char* what;
        Board board;
        int reply;
    };
    // The rows are written as on the screen, while reply is a board index running down the
    // columns. A win in more moves scores as much as an immediate one. In the case with reply 3,
    // the teacher holds 1 and 4 and could finish at 7, but cell 3 threatens both 5 and 7. It
    // therefore wins too and has the lower index.
    const Case cases[] = {
        {"learner opens in corner 0", boardFromRows("A..", "...", "..."), 4},
        {"learner opens in corner 2", boardFromRows("...", "...", "A.."), 4},
        {"learner opens in corner 6", boardFromRows("..A", "...", "..."), 4},
        {"learner opens in corner 8", boardFromRows("...", "...", "..A"), 4},
        {"learner opens in the centre: every corner draws", boardFromRows("...", ".A.", "..."), 0},
        {"learner opens at 1", boardFromRows("...", "A..", "..."), 0},
        {"learner opens at 3", boardFromRows(".A.", "...", "..."), 0},
        {"learner opens at 5", boardFromRows("...", "...", ".A."), 2},
        {"learner opens at 7", boardFromRows("...", "..A", "..."), 1},
        {"centre opening, learner at 0", boardFromRows("A..", ".C.", "..."), 1},
        {"centre opening, learner at 1", boardFromRows("...", "AC.", "..."), 0},
        {"centre opening, learner at 2", boardFromRows("...", ".C.", "A.."), 0},
        {"centre opening, learner at 3", boardFromRows(".A.", ".C.", "..."), 0},
        {"centre opening, learner at 5", boardFromRows("...", ".C.", ".A."), 0},
        {"centre opening, learner at 6", boardFromRows("..A", ".C.", "..."), 0},
        {"centre opening, learner at 7", boardFromRows("...", ".CA", "..."), 0},
        {"centre opening, learner at 8", boardFromRows("...", ".C.", "..A"), 0},
        {"a forced win at 3 comes before the immediate win at 7",
         boardFromRows("A..", "CC.", "A.."), 3},
        {"blocks the learner's line when all else loses", boardFromRows("AA.", ".C.", "..."), 6},
        {"completes its own line at the lowest winning index", boardFromRows("CA.", "CA.", "..."),
         2},
    };
    // One learner serves all the cases: its board is replaced each time, and the check of shown()
    // after the loop covers the output of all the replies together.
    QuietLearner quiet;
    for (const Case& c : cases) {
        quiet.learner.board = c.board;
        teacherMove(quiet.learner);
        EXPECT_EQ(changedCell(c.board, quiet.learner.board), c.reply) << c.what;
        EXPECT_EQ(quiet.learner.board[c.reply], MarkTeacher) << c.what;
    }
    EXPECT_EQ(quiet.shown(), "") << "no display flag is set";
}

// Plays every sequence of learner moves against the teacher; the learner may move
// anywhere, the teacher answers each move once.
void playOut(Learner& learner, const Board& board, int& games) {
    // An ASSERT inside this lambda returns from the lambda alone, so the walk goes on with the
    // next learner move after a failure.
    forEachChild(board, MarkLearner, [&](const Board& afterLearner, int) {
        // The board is judged before the teacher replies, because a finished game must not get
        // another mark. When the learner opens, a draw ends here with its mark in the ninth cell.
        const GameResult result = judge(afterLearner);
        ASSERT_NE(result, ResultLearnerWins) << "the teacher lost";
        if (result != ResultOpen) {
            ++games;
            return;
        }
        learner.board = afterLearner;
        teacherMove(learner);
        const int reply = changedCell(afterLearner, learner.board);
        ASSERT_GE(reply, 0) << "exactly one cell changes";
        ASSERT_EQ(afterLearner[reply], MarkEmpty);
        ASSERT_EQ(learner.board[reply], MarkTeacher);
        if (judge(learner.board) != ResultOpen) {
            ++games;
            return;
        }
        // The deeper calls overwrite learner.board, so the walk needs its own copy of the position
        // to go through.
        const Board afterTeacher = learner.board;
        playOut(learner, afterTeacher, games);
    });
}

TEST(Teacher, NeverLosesWhicheverSideOpens) {
    QuietLearner quiet;
    int learnerOpens = 0;
    playOut(quiet.learner, EmptyBoard, learnerOpens);
    Board centre{};
    // The teacher's opening is placed by hand, since playOut starts with a learner move.
    centre[4] = MarkTeacher;
    int teacherOpens = 0;
    playOut(quiet.learner, centre, teacherOpens);
    // A walk that reached no finished game would pass the checks inside playOut unnoticed, so the
    // counts have to be above zero.
    EXPECT_GT(learnerOpens, 0);
    EXPECT_GT(teacherOpens, 0);
}

}  // namespace
}  // namespace ttt
