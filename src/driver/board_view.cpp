/*
 * Shows the learner's board on its console by moving the cursor to each cell before writing its
 * glyph.
 */
#include "driver/board_view.h"

#include "driver/learner.h"

namespace ttt {

bool displayCondition(const Learner& learner) {
    return learner.showMoves || learner.greedyMode || learner.testMode;
}

void drawBoard(Learner& learner) {
    if (!displayCondition(learner)) {
        return;
    }
    for (int row = 0; row < BoardSide; ++row) {
        for (int column = 0; column < BoardSide; ++column) {
            learner.console.moveTo(BoardColumn + column, BoardRow + row);
            // Cells are numbered down the columns: row 1, column 2 reads cell 7.
            learner.console.write(MarkGlyphs[learner.board[BoardSide * column + row]]);
        }
    }
}

}  // namespace ttt
