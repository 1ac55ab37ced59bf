#include "driver/program.h"

#include <cstdlib>
#include <utility>

#include "driver/console.h"
#include "driver/training.h"

namespace ttt {

namespace {

constexpr int PromptRow = 12;

}  // namespace

bool playRun(std::istream& in, std::ostream& out, Clock wallClock,
             const CycleObserver& afterCycle) {
    {
        Learner learner(out, std::move(wallClock));
        trainUntilFinished(learner, RunTestBlocks, afterCycle);
    }
    Console console(out);
    console.moveTo(1, PromptRow);
    console.write("Done! Type a character to continue...");
    // The prompt has no line end, so it is flushed by hand before the wait.
    out.flush();
    waitForCharacter(in);
    return static_cast<bool>(out);
}

int runProgram(std::istream& in, std::ostream& out, std::ostream& errors, Clock wallClock) {
    if (!playRun(in, out, std::move(wallClock))) {
        errors << "tictactoe-learner: cannot write to standard output\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace ttt
