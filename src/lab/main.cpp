#include <csignal>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

#include "lab/commands.h"
#include "lab/options.h"

int main(int argc, char** argv) {
    using namespace ttt::lab;
    // Output to a reader that has gone away, or a file beyond the size limit, should fail
    // like any other write and not kill the program.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    Command command;
    try {
        command = parseCommandLine(args);
    } catch (const UsageError& error) {
        std::cerr << error.what() << "\n" << helpHint(error.topic()) << "\n";
        return ExitUsage;
    }
    return std::visit(
        [](const auto& chosen) {
            using Chosen = std::decay_t<decltype(chosen)>;
            if constexpr (std::is_same_v<Chosen, ShowHelp>) {
                std::cout << helpText(chosen.topic, std::thread::hardware_concurrency())
                          << std::flush;
                if (!std::cout) {
                    std::cerr << "tictactoe-lab: cannot write to standard output\n";
                    return ExitCannotWrite;
                }
                return EXIT_SUCCESS;
            } else if constexpr (std::is_same_v<Chosen, StudyOptions>) {
                return study(chosen, std::time(nullptr), std::cout, std::cerr);
            } else {
                return replay(chosen, std::cin, std::cout, std::cerr);
            }
        },
        command);
}
