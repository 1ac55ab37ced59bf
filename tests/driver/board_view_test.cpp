/*
 * Plays the output of drawBoard on a simulated Screen and reads the characters back from it, so
 * the tests pin positions and not exact bytes. One test compares the nine places and the cursor
 * for several boards, one varies the display flags, and one fills the screen first to catch stray
 * writes. A test that expects output has to set a display flag on its QuietLearner, because
 * without one drawBoard writes nothing.
 */
#include "driver/board_view.h"

#include <gtest/gtest.h>

#include "driver/learner.h"
#include "support/fixtures.h"
#include "support/screen.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::QuietLearner;
using support::Screen;

// The nine board places as the screen shows them, top row first.
std::string shownBoard(const Screen& screen) {
    // Three characters are read from column 4 in rows 4, 5 and 6. Cell k therefore shows at column
    // 4 + k / 3 and row 4 + k % 3: cell 5 is at column 5, row 6.
    return screen.text(4, 4, 3) + "/" + screen.text(4, 5, 3) + "/" + screen.text(4, 6, 3);
}

TEST(DrawBoard, PutsEachCellAtItsColumnAndRow) {
    struct Case {
        const char* what;
        Board board;
        const char* shown;
    };
    Board centreAndThree{};
    centreAndThree[4] = MarkTeacher;
    centreAndThree[3] = MarkLearner;
    Board downTheFirstColumn{};
    Board alongTheFirstRow{};
    for (const int k : {0, 1, 2}) {
        downTheFirstColumn[k] = MarkTeacher;
    }
    for (const int k : {0, 3, 6}) {
        alongTheFirstRow[k] = MarkTeacher;
    }
    const Case cases[] = {
        {"empty board", EmptyBoard, ".../.../..."},
        {"teacher in the centre, learner at 3", centreAndThree, ".A./.C./..."},
        {"the line 0, 1, 2 is a screen column", downTheFirstColumn, "C../C../C.."},
        {"the line 0, 3, 6 is a screen row", alongTheFirstRow, "CCC/.../..."},
    };
    for (const Case& c : cases) {
        QuietLearner quiet;
        quiet.learner.board = c.board;
        quiet.learner.testMode = true;
        drawBoard(quiet.learner);
        Screen screen;
        screen.play(quiet.out.str());
        EXPECT_EQ(shownBoard(screen), c.shown) << c.what;
        // The glyph of cell 8 goes to column 6, row 6, and writing it moves the cursor one column
        // on.
        EXPECT_EQ(screen.cursorColumn(), 7) << "the cursor stays behind cell 8";
        EXPECT_EQ(screen.cursorRow(), 6);
        EXPECT_TRUE(screen.problems().empty());
    }
}

TEST(DrawBoard, WritesOnlyUnderTheDisplayCondition) {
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
        EXPECT_EQ(quiet.out.str().empty(), !shown) << c.showMoves << c.greedyMode << c.testMode;
    }
}

TEST(DrawBoard, LeavesEverythingElseOnTheScreenAsItWas) {
    QuietLearner quiet;
    quiet.learner.board = boardFromRows("CA.", ".C.", "..A");
    quiet.learner.greedyMode = true;
    drawBoard(quiet.learner);

    Screen screen;
    for (int row = 1; row <= 7; ++row) {
        screen.put(1, row, "##########");
    }
    screen.play(quiet.out.str());
    EXPECT_EQ(screen.row(3), "##########");
    // The board takes columns 4 to 6, which leaves three fill characters before it and four
    // behind. An empty cell overwrites the fill with a dot.
    EXPECT_EQ(screen.row(4), "###CA.####");
    EXPECT_EQ(screen.row(5), "###.C.####");
    EXPECT_EQ(screen.row(6), "###..A####");
    EXPECT_EQ(screen.row(7), "##########");
}

}  // namespace
}  // namespace ttt
