/*
 * Checks the board drawing of ConsoleView by playing its output on a simulated Screen and
 * comparing what stands there. The view gets the board directly through boardDrawn, so no learner
 * and no display flag take part. Both tests flush the view before they read the string stream.
 */
#include "driver/console_view.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/fixtures.h"
#include "support/screen.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::Screen;

// The nine board places as the screen shows them, top row first.
std::string shownBoard(const Screen& screen) {
    // Reads columns 4 to 6 of rows 4 to 6. Board indices run down the columns, so this string has
    // the cells in the order 0, 3, 6, then 1, 4, 7, then 2, 5, 8.
    return screen.text(4, 4, 3) + "/" + screen.text(4, 5, 3) + "/" + screen.text(4, 6, 3);
}

TEST(ConsoleViewBoard, PutsEachCellAtItsColumnAndRow) {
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
        std::ostringstream out;
        ConsoleView view(out);
        view.boardDrawn(c.board);
        Screen screen;
        // The flush comes before out.str() is read, so the comparison does not depend on text the
        // view may still hold.
        view.flush();
        screen.play(out.str());
        EXPECT_EQ(shownBoard(screen), c.shown) << c.what;
        EXPECT_EQ(screen.cursorColumn(), 7) << "the cursor stays behind cell 8";
        EXPECT_EQ(screen.cursorRow(), 6);
        EXPECT_TRUE(screen.problems().empty());
    }
}

TEST(ConsoleViewBoard, LeavesEverythingElseOnTheScreenAsItWas) {
    std::ostringstream out;
    ConsoleView view(out);
    view.boardDrawn(boardFromRows("CA.", ".C.", "..A"));

    Screen screen;
    // Filling a ring around the board shows any write that lands outside columns 4 to 6 or rows 4
    // to 6.
    for (int row = 1; row <= 7; ++row) {
        screen.put(1, row, "##########");
    }
    view.flush();
    screen.play(out.str());
    EXPECT_EQ(screen.row(3), "##########");
    EXPECT_EQ(screen.row(4), "###CA.####");
    EXPECT_EQ(screen.row(5), "###.C.####");
    EXPECT_EQ(screen.row(6), "###..A####");
    EXPECT_EQ(screen.row(7), "##########");
}

}  // namespace
}  // namespace ttt
