// Runs the built program as a separate process with its standard streams redirected, the
// way a user's shell would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "support/fixtures.h"
#include "support/screen.h"

namespace ttt {
namespace {

using support::Screen;

struct Outcome {
    bool exited = false;  // false when a signal ended it or the timeout struck
    int status = -1;
    std::string out;
    std::string errors;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Runs one bash command line under a time limit. In it, $PROGRAM stands for the built
// program, and $OUT and $ERR for files that its redirections may write.
Outcome runProgram(std::string commandLine) {
    const support::TempDir scratch;
    const auto& dir = scratch.path();
    const auto out = dir / "out";
    const auto err = dir / "err";
    const auto status = dir / "status";
    const auto script = dir / "run.sh";
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"$PROGRAM", TTT_PROGRAM_PATH},
          {"$OUT", out.string()},
          {"$ERR", err.string()}}) {
        for (auto at = commandLine.find(name); at != std::string::npos;
             at = commandLine.find(name, at + value.size())) {
            commandLine.replace(at, name.size(), value);
        }
    }
    std::ofstream(script) << commandLine << "\n";

    Outcome outcome;
    const std::string command =
        "timeout 300 bash " + script.string() + "; echo $? > " + status.string();
    const int shell = std::system(command.c_str());
    if (shell == -1 || !WIFEXITED(shell)) {
        return outcome;
    }
    const int code = std::stoi(readFile(status));
    outcome.exited = code < 124;  // timeout's own codes and 128 + a signal lie above
    outcome.status = code;
    outcome.out = readFile(out);
    outcome.errors = readFile(err);
    return outcome;
}

TEST(Process, TypedCharacterEndsTheRunWithThePromptAtRow12) {
    const Outcome run = runProgram("printf 'x\\n' | $PROGRAM > $OUT 2> $ERR");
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
    for (const char* redirections :
         {"$PROGRAM < /dev/null > $OUT 2> $ERR", "$PROGRAM <&- > $OUT 2> $ERR"}) {
        const Outcome run = runProgram(redirections);
        ASSERT_TRUE(run.exited) << redirections;
        EXPECT_EQ(run.status, 0) << redirections;
        Screen screen;
        screen.play(run.out);
        EXPECT_EQ(screen.row(12), "Done! Type a character to continue...") << redirections;
    }
}

TEST(Process, OutputThatCannotBeWrittenFailsWithoutACrash) {
    for (const char* redirections : {
             "$PROGRAM < /dev/null >&- 2> $ERR",
             "$PROGRAM < /dev/null > /dev/full 2> $ERR",
             "set -o pipefail; $PROGRAM < /dev/null 2> $ERR | head -c 1 > /dev/null",
         }) {
        const Outcome run = runProgram(redirections);
        ASSERT_TRUE(run.exited) << redirections;
        EXPECT_EQ(run.status, 1) << redirections;
        EXPECT_EQ(run.errors, "tictactoe-learner: cannot write to standard output\n")
            << redirections;
    }
}

}  // namespace
}  // namespace ttt
