#include <csignal>
#include <ctime>
#include <iostream>

#include "driver/program.h"

int main() {
    // Output to a reader that has gone away should fail like any other write, not kill
    // the run.
    std::signal(SIGPIPE, SIG_IGN);
    return ttt::runProgram(std::cin, std::cout, std::cerr, [] { return std::time(nullptr); });
}
