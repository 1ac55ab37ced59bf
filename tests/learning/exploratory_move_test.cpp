/*
 * Feeds scripted draws to the exploratory cell picker and checks both the cell it returns and how
 * many draws it consumed.
 */
#include "learning/exploratory_move.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::ScriptedDraws;

TEST(ExploratoryMove, DrawsPickColumnThenRowUntilACellIsEmpty) {
    struct Case {
        const char* what;
        Board board;
        std::vector<std::uint32_t> draws;
        int cell;
        std::size_t drawsUsed;
    };
    // A draw counts by its remainder modulo 3, and board cells are numbered 3 * column + row, so
    // 7, 5 gives column 1, row 2: cell 5.
    const Case cases[] = {
        {"7, 5: bottom middle", EmptyBoard, {7, 5}, 5, 2},
        {"0, 1: left middle", EmptyBoard, {0, 1}, 1, 2},
        {"an occupied cell costs both draws",
         boardFromRows("...", "C..", "..."),
         {0, 1, 7, 5},
         5,
         4},
        {"the single empty cell is found",
         boardFromRows("CAC", "ACA", "C.A"),
         {0, 0, 2, 2, 3, 2, 4, 5},
         5,
         8},
    };
    for (const Case& c : cases) {
        ScriptedDraws draws(c.draws);
        // Redrawing only the row after an occupied cell would end the third case at cell 2.
        EXPECT_EQ(pickExploratoryCell(c.board, draws), BoardCell(c.cell)) << c.what;
        EXPECT_EQ(draws.used(), c.drawsUsed) << c.what;
    }
}

}  // namespace
}  // namespace ttt
