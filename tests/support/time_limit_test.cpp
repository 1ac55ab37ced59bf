// A test stopped at its time limit, seen from outside: this program runs itself on a test
// that hangs, under a limit of one second.
#include "support/time_limit.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "support/child.h"
#include "support/fixtures.h"
#include "support/process.h"

namespace ttt::support {
namespace {

namespace fs = std::filesystem;

// Whether a process is gone: no longer there, or a zombie that nobody waits for yet.
bool gone(pid_t pid) {
    for (int tries = 0; tries < 50; ++tries) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        if (!std::getline(stat, text)) {
            return true;
        }
        const std::size_t state = text.rfind(')') + 2;
        if (state < text.size() && text[state] == 'Z') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Hangs on purpose in a folder of its own, with a program started as a child and another
// by a shell, and says where they are; run only by the test below.
TEST(TimeLimit, DISABLED_Hangs) {
    const TempDir folder;
    Child child({"/bin/sleep", "300"}, folder.path());
    std::cout << "folder " << folder.path().string() << "\nchild " << child.pid() << "\n"
              << std::flush;
    runShell("sleep 300 & echo \"sleeper $!\"; wait", folder.path());
}

TEST(TimeLimit, AStoppedTestLeavesNoProcessAndNoFolderBehind) {
    const TempDir outside;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const ShellRun run = runShell("TTT_TEST_TIME_LIMIT=1 '" + self +
                                      "' --gtest_filter=TimeLimit.DISABLED_Hangs "
                                      "--gtest_also_run_disabled_tests > $OUT 2> $ERR",
                                  outside.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("TimeLimit.DISABLED_Hangs: stopped at the time limit of 1 s"),
              std::string::npos)
        << run.errors;
    std::istringstream said(run.out);
    std::string word;
    std::string folder;
    pid_t child = 0;
    pid_t sleeper = 0;
    while (said >> word) {
        if (word == "folder") {
            said >> folder;
        } else if (word == "child") {
            said >> child;
        } else if (word == "sleeper") {
            said >> sleeper;
        }
    }
    ASSERT_FALSE(folder.empty()) << run.out;
    ASSERT_GT(child, 0) << run.out;
    ASSERT_GT(sleeper, 0) << run.out;
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(gone(child)) << "the child " << child;
    EXPECT_TRUE(gone(sleeper)) << "the shell's " << sleeper;
}

}  // namespace
}  // namespace ttt::support
