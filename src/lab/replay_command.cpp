/*
 * Replays a single training run through the same playRun routine, with a view that can pause
 * between boards. The command line fills ReplayOptions, and replay turns them into a fixed clock,
 * the training settings and the paced view. Output failures leave by one exception type, whether
 * the view notices them during a pause or playRun reports them at the end.
 */
#include <chrono>
#include <thread>

#include "cli/command.h"
#include "driver/console_view.h"
#include "driver/program.h"
#include "explain/learner_options.h"
#include "lab/lab.h"

namespace ttt::lab {

using cli::Command;
using cli::CommandHelp;
using cli::CommandLine;
using cli::Environment;
using cli::fieldOf;

namespace {

struct ReplayOptions {
    std::uint32_t second = 0;
    // Zero, the default, means no pause at all.
    std::uint32_t paceMs = 0;
    TrainingSettings settings;
};

const CommandLine<ReplayOptions> Line{
    "replay",
    explain::withSettings<ReplayOptions>(
        {
            explain::learnersSecond<ReplayOptions>(),
            {.name = "--pace",
             .valueName = "MS",
             .field = fieldOf<&ReplayOptions::paceMs>(),
             .help = "after every board drawn, show it and wait MS milliseconds, {range} "
                     "(default {default}), so that the test games can be watched; the bytes "
                     "stay the same",
             .range = {0, 10'000}},
        },
        {})};

const CommandHelp Help{
    .description =
        "Writes exactly what tictactoe-learner writes when it starts in SECOND, "
        "closing prompt included, and then waits for a character as the program "
        "does.",
    .notes =
        "With --opponent, --attempts or --interval it writes the run trained under those "
        "settings, as the program would write it.",
    .examples = {"tictactoe-lab replay 1767225600 --pace 150"},
};

// The program's screen with a pause after every board drawn, which first reaches the
// console, so that a person can follow the games. Once the console cannot be written, the
// replay ends: nobody watches it any more.
class PacedView final : public ConsoleView {
public:
    PacedView(std::ostream& out, std::chrono::milliseconds pause)
        : ConsoleView(out), pause_(pause) {}
    // Draws first and waits afterwards, adding no bytes of its own. With --pace 150 each board
    // stays up for 150 milliseconds before the run continues.
    void boardDrawn(const Board& board) override {
        ConsoleView::boardDrawn(board);
        // Without a pause the flush and the check are skipped too, and a failed output is left for
        // playRun's result to tell.
        if (pause_.count() > 0) {
            // Buffered output would otherwise stay unseen during the sleep, and a failed write
            // might not show in the check that follows.
            flush();
            if (!good()) {
                // Thrown from inside playRun's drawing, this ends the run at once instead of
                // sleeping through the boards still to come.
                throw cli::StandardOutputFailed{};
            }
            std::this_thread::sleep_for(pause_);
        }
    }

private:
    std::chrono::milliseconds pause_;
};

int replay(const ReplayOptions& options, const Environment& environment) {
    PacedView view(environment.out, std::chrono::milliseconds(options.paceMs));
    // The clock stands still at the chosen second, so the time the pauses take cannot change what
    // the run reads from it.
    if (!playRun(environment.in, view, frozenClock(options.second), options.settings)) {
        throw cli::StandardOutputFailed{};
    }
    return 0;
}

}  // namespace

const Command ReplayCommand = cli::commandOf<Line, Help, replay>(
    "replay", "write one run again, at a pace a person can watch");

}  // namespace ttt::lab
