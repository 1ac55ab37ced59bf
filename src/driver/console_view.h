#pragma once

#include <array>
#include <ostream>
#include <string_view>

#include "driver/console.h"
#include "driver/run_observer.h"
#include "game/board.h"

namespace ttt {

// The screen of tictactoe-learner: every event of a run turned into text at its fixed place,
// on a console that is never cleared.
// - The start-up messages run on from wherever the cursor stands: "Generating new
//   subjects", a dot per thousand attempts, "Done!", and "Number of subjects" with the
//   pool's size on the next line.
// - The board: cell k at column 4 + k / 3, row 4 + k % 3, so table index t stands in row
//   t / 3 and column t % 3 of the board.
// - "Cycle : " and the counter at row 8; the score report at rows 9 and 10, its figures at
//   column 32 over blanks; a line end when the run is finished.
// - The closing prompt at row 12.
class ConsoleView : public RunObserver {
public:
    explicit ConsoleView(std::ostream& out) : console_(out) {}

    void generationBegun() override;
    void generationProgressed() override;
    void poolGenerated(std::size_t subjects) override;
    void cycleBegun(std::int32_t cycle) override;
    // Writes all nine cells at their places, row by row, leaving the cursor behind the last.
    void boardDrawn(const Board& board) override;
    // Writes the block's teacher wins at row 9 and the running share not lost at row 10.
    void blockClosed(const BlockReport& report) override;
    void runFinished() override;

    // "Done! Type a character to continue..." at column 1, row 12, flushed, since the
    // program then waits.
    void showClosingPrompt();

    // Hands everything written so far to the console.
    void flush() { console_.flush(); }
    // Whether everything written so far could be written.
    bool good() const { return console_.good(); }

private:
    Console console_;
};

}  // namespace ttt
