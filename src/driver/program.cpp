/*
 * Plays one whole training run on a console view and turns the state of that view into the
 * process's exit status.
 */
#include "driver/program.h"

#include <cstdlib>
#include <utility>

#include "driver/training.h"

namespace ttt {

bool playRun(std::istream& in, ConsoleView& view, Clock wallClock,
             const TrainingSettings& settings) {
    {
        Learner learner(std::move(wallClock), &view, settings);
        trainUntilFinished(learner, RunTestBlocks);
    }
    view.showClosingPrompt();
    waitForCharacter(in);
    // Asked last, so that a failed write of the closing prompt counts as well as one during
    // training.
    return view.good();
}

int runProgram(std::istream& in, std::ostream& out, std::ostream& errors, Clock wallClock) {
    ConsoleView view(out);
    if (!playRun(in, view, std::move(wallClock))) {
        errors << "tictactoe-learner: cannot write to standard output\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace ttt
