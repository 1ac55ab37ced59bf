#pragma once

#include <ctime>
#include <istream>
#include <ostream>

namespace ttt::cli {

// What a command works with: the standard streams and the file descriptors behind `in` and
// `out` (or -1), whether input and output are terminals and the size of the one that output
// is, the stream on which a progress line is drawn (standard error, while it is a terminal)
// or null, the current second, the machine's hardware threads, and the environment's
// variables.
struct Environment {
    std::istream& in;
    std::ostream& out;
    std::ostream& errors;
    bool inputIsTerminal = false;
    int inDescriptor = -1;
    int outDescriptor = -1;
    std::ostream* progressStream = nullptr;
    std::time_t now = 0;
    unsigned hardwareThreads = 1;
    bool outputIsTerminal = false;
    // The size of the terminal that standard output is, in characters; 0 when it is none.
    int terminalColumns = 0;
    int terminalRows = 0;
    // The program's environment variables: the value of one, or null when it is not set.
    const char* (*variable)(const char* name) = [](const char*) -> const char* { return nullptr; };
};

}  // namespace ttt::cli
