/*
 * Turns the events of a run into text, moving the cursor first wherever a piece has a fixed place.
 * Later events overwrite what earlier ones left there, since nothing is cleared. The start-up
 * messages instead run on from the current cursor position, so their order is part of the layout.
 */
#include "driver/console_view.h"

namespace ttt {

namespace {

constexpr int BoardColumn = 4;
constexpr int BoardRow = 4;
constexpr int CycleRow = 8;
constexpr int BlockScoreRow = 9;
constexpr int TotalScoreRow = 10;
// The label of the block score fills columns 1 to 31, so its figure follows directly at 32, and
// the total's lines up below it.
constexpr int ScoreColumn = 32;
constexpr int PromptRow = 12;

// The figures are written over blanks as wide as the widest value: two digits of teacher
// wins, and "100 %" with room to spare.
constexpr std::string_view BlockLossesBlank = "  ";
constexpr std::string_view PercentBlank = "       ";

// Leaves the cursor at the start of the blanked field, ready for the figure. Without the blanks, 9
// written over 10 would read 90.
void writeOverBlank(Console& console, int row, std::string_view blank) {
    console.moveTo(ScoreColumn, row);
    console.write(blank);
    console.moveTo(ScoreColumn, row);
}

}  // namespace

void ConsoleView::generationBegun() {
    console_.write("Generating new subjects");
}

void ConsoleView::generationProgressed() {
    console_.write(".");
}

void ConsoleView::poolGenerated(std::size_t subjects) {
    console_.write("Done!");
    console_.lineEnd();
    console_.write("Number of subjects ");
    console_.write(static_cast<std::int64_t>(subjects));
    console_.lineEnd();
}

void ConsoleView::cycleBegun(std::int32_t cycle) {
    console_.moveTo(1, CycleRow);
    console_.write("Cycle : ");
    console_.write(cycle);
}

void ConsoleView::boardDrawn(const Board& board) {
    for (int row = 0; row < BoardSide; ++row) {
        for (int column = 0; column < BoardSide; ++column) {
            console_.moveTo(BoardColumn + column, BoardRow + row);
            // Cells are numbered down the columns: row 2, column 1 is cell 3 * 1 + 2 = 5, written
            // at column 5, row 6.
            console_.write(MarkGlyphs[markAt(board, BoardCell(BoardSide * column + row))]);
        }
    }
}

void ConsoleView::blockClosed(const BlockReport& report) {
    console_.moveTo(1, BlockScoreRow);
    console_.write("Absolute scores 10 games: 0 -- ");
    writeOverBlank(console_, BlockScoreRow, BlockLossesBlank);
    console_.write(report.blockLosses);

    console_.moveTo(1, TotalScoreRow);
    console_.write("Score in ");
    console_.write(report.totalGames);
    console_.write(" games: ");
    writeOverBlank(console_, TotalScoreRow, PercentBlank);
    console_.write(report.percentNotLost);
    console_.write(" %");
}

void ConsoleView::runFinished() {
    console_.lineEnd();
}

void ConsoleView::showClosingPrompt() {
    console_.moveTo(1, PromptRow);
    console_.write("Done! Type a character to continue...");
    console_.flush();
}

}  // namespace ttt
