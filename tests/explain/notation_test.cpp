/*
 * Checks that names of cells and texts of positions read back to what they were written from.
 * Cells go through cellName and parseCell, boards through positionText and parsePosition, and text
 * that fits neither form must give no value.
 */
#include "explain/notation.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace ttt::explain {
namespace {

using support::boardFromRows;

TEST(Notation, CellsAreNamedByColumnAndRowInTableOrder) {
    const char* names[] = {"a1", "b1", "c1", "a2", "b2", "c2", "a3", "b3", "c3"};
    for (int t = 0; t < CellCount; ++t) {
        EXPECT_EQ(cellName(TableCell(t)), names[t]);
        EXPECT_EQ(parseCell(names[t]), TableCell(t));
        EXPECT_EQ(parseCell(std::to_string(t + 1)), TableCell(t)) << "digits count row by row";
    }
    // The board's own index: a1 is cell 0, b1 cell 3, a2 cell 1, as the screen shows them.
    EXPECT_EQ(toBoard(*parseCell("b1")), BoardCell(3));
    EXPECT_EQ(toBoard(*parseCell("a2")), BoardCell(1));
}

TEST(Notation, ACellMayComeInEitherCaseWithBlanksAroundIt) {
    // Both forms mean table cell 4: column b of row 2, and the digit 5 less one.
    for (const char* given : {"B2", " b2", "b2 \r", "\t5 "}) {
        EXPECT_EQ(parseCell(given), TableCell(4)) << given;
    }
    for (const char* given : {"", "b", "b4", "d1", "0", "10", "b 2", "2b", "q"}) {
        EXPECT_FALSE(parseCell(given)) << given;
    }
}

TEST(Notation, PositionsAreThreeRowsTopFirst) {
    const Board board = boardFromRows("CA.", ".C.", "..A");
    EXPECT_EQ(positionText(board), "CA./.C./..A");
    EXPECT_EQ(parsePosition("CA./.C./..A"), board);
    EXPECT_EQ(positionText(*parsePosition(".../.C./...")), ".../.C./...");
    // A position is 11 characters, with slashes after the third and the sixth cell. The last case
    // has that length but a single slash, and a small c is refused although cell names take either
    // case.
    for (const char* malformed : {"", ".../.../..", ".../.../....", "...|.../...", "..x/.../...",
                                  "c../.../...", "..././.../", "...../....."}) {
        EXPECT_FALSE(parsePosition(malformed)) << malformed;
    }
}

}  // namespace
}  // namespace ttt::explain
