#pragma once

#include <filesystem>
#include <string>

#include "support/fixtures.h"

namespace ttt::support {

// How a command line ended, and what it wrote to $OUT and $ERR.
struct ShellRun {
    bool exited = false;  // false when a signal ended the shell or the time limit struck
    int status = -1;
    std::string out;
    std::string errors;
};

// Runs one bash command line in `folder`, under a time limit, the way a user's shell
// would. The line finds the built programs in $PROGRAM and $LAB, the folder in $DIR, and
// files that its redirections may write in $OUT and $ERR, whose contents come back.
ShellRun runShell(const std::string& commandLine, const std::filesystem::path& folder);

// What runs a command as an ordinary user (nobody) when the tests run as root, to whom
// every file is open: a prefix for a command line, empty for anyone else.
std::string asOrdinaryUser();

}  // namespace ttt::support
