// Runs the built program as a separate process with its standard streams redirected, the
// way a user's shell would.
#include "support/process.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fixtures.h"
#include "support/screen.h"

namespace ttt {
namespace {

using support::Screen;

// Runs a command line in a scratch folder of its own.
support::ShellRun runProgram(const std::string& commandLine) {
    // The folder object lives until runShell has returned its result, so the command has its
    // folder for the whole run.
    const support::TempDir scratch;
    return support::runShell(commandLine, scratch.path());
}

TEST(Process, TypedCharacterEndsTheRunWithThePromptAtRow12) {
    // The variables are left for the shell to expand. The doubled backslash hands printf the two
    // characters \n, which it turns into a line end.
    const support::ShellRun run = runProgram("printf 'x\\n' | $PROGRAM > $OUT 2> $ERR");
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "");
    Screen screen;
    screen.play(run.out);
    EXPECT_TRUE(screen.problems().empty());
    EXPECT_EQ(screen.row(12), "Done! Type a character to continue...");
    EXPECT_EQ(screen.text(1, 1, 23), "Generating new subjects");
}

TEST(Process, InputAtItsEndOrClosedEndsTheRunAtThePrompt) {
    // The first command gives an input that ends at once, the second starts the program with
    // standard input closed.
    for (const char* redirections :
         {"$PROGRAM < /dev/null > $OUT 2> $ERR", "$PROGRAM <&- > $OUT 2> $ERR"}) {
        const support::ShellRun run = runProgram(redirections);
        ASSERT_TRUE(run.exited) << redirections;
        EXPECT_EQ(run.status, 0) << redirections;
        Screen screen;
        screen.play(run.out);
        EXPECT_EQ(screen.row(12), "Done! Type a character to continue...") << redirections;
    }
}

TEST(Process, OutputThatCannotBeWrittenFailsWithoutACrash) {
    // Output fails in three ways: a closed stream, a device that reports no space, and a pipe
    // whose reader leaves after one byte. With pipefail the pipeline returns the program's 1
    // instead of the 0 of head. A program killed by SIGPIPE would give 141 and fail the status
    // check.
    for (const char* redirections : {
             "$PROGRAM < /dev/null >&- 2> $ERR",
             "$PROGRAM < /dev/null > /dev/full 2> $ERR",
             "set -o pipefail; $PROGRAM < /dev/null 2> $ERR | head -c 1 > /dev/null",
         }) {
        const support::ShellRun run = runProgram(redirections);
        ASSERT_TRUE(run.exited) << redirections;
        EXPECT_EQ(run.status, 1) << redirections;
        EXPECT_EQ(run.errors, "tictactoe-learner: cannot write to standard output\n")
            << redirections;
    }
}

}  // namespace
}  // namespace ttt
