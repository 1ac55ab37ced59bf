#pragma once

#include <sys/types.h>

#include <filesystem>

namespace ttt::support {

// What a test leaves behind if it is stopped at its time limit: the folders it made and
// the process groups of the programs it started. Each is named here while it lives, so
// that a test stopped by the limit can remove the one and kill the other.
void keepFolder(const std::filesystem::path& folder);
void forgetFolder(const std::filesystem::path& folder);
void keepProcessGroup(pid_t group);
void forgetProcessGroup(pid_t group);

// Stops a test that runs longer than the time limit, in seconds, that TTT_TEST_TIME_LIMIT
// gives (240 by default, below the test runner's own five minutes, so that the runner never
// has to kill the process and lose what it made): kills every process group named above,
// removes every folder, says which test it stopped on standard error, and ends the process
// with status 1. Installed by the tests' main for every test.
void limitEachTest();

}  // namespace ttt::support
