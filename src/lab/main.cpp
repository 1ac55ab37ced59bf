#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/interrupt.h"
#include "cli/outcome.h"
#include "lab/lab.h"

int main(int argc, char** argv) {
    // Output to a reader that has gone away, or a file beyond the size limit, should fail
    // like any other write and not kill the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) {
        size = winsize{};
    }
    const ttt::lab::Environment environment{
        .in = std::cin,
        .out = std::cout,
        .errors = std::cerr,
        .inputIsTerminal = ::isatty(STDIN_FILENO) == 1,
        .inDescriptor = STDIN_FILENO,
        .outDescriptor = STDOUT_FILENO,
        .progressStream = ::isatty(STDERR_FILENO) == 1 ? &std::cerr : nullptr,
        .now = std::time(nullptr),
        .hardwareThreads = std::thread::hardware_concurrency(),
        .outputIsTerminal = ::isatty(STDOUT_FILENO) == 1,
        .terminalColumns = size.ws_col,
        .terminalRows = size.ws_row,
        .variable = [](const char* name) -> const char* { return std::getenv(name); },
    };
    const int status = ttt::lab::runLab(args, environment);
    if (ttt::cli::endsBySignal(status)) {
        // Work stopped by a signal has reported what it made; now it ends by the signal, so
        // that a shell stops the script it was part of, as the user meant.
        std::cout.flush();
        ttt::cli::endBySignal(status - 128);
    }
    return status;
}
