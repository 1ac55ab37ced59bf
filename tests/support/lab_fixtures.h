#pragma once

#include <cstdint>
#include <ctime>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lab/lab.h"
#include "study/study.h"

namespace ttt::support {

// A run's record made by hand: block b loses blockLosses[b] games, and the running figures
// follow as the program counts them.
inline study::RunRecord handMadeRun(std::uint32_t second,
                                    const std::vector<std::int32_t>& blockLosses) {
    study::RunRecord record{.second = second,
                            .subjects = 7000,
                            .settings = {},
                            .study = {.first = second, .runs = 1, .shards = 1},
                            .blocks = {},
                            .quality = {}};
    std::int32_t total = 0;
    for (std::size_t b = 0; b < blockLosses.size(); ++b) {
        total += blockLosses[b];
        const auto games = static_cast<std::int32_t>(10 * (b + 1));
        record.blocks.push_back({.blockLosses = blockLosses[b],
                                 .totalLosses = total,
                                 .totalGames = games,
                                 .percentNotLost = 100 - 100 * total / games,
                                 .cycles = 120 * static_cast<std::int32_t>(b + 1) + 30});
    }
    return record;
}

// What the lab gave for one command line run in this process.
struct LabRun {
    int status = -1;
    std::string out;
    std::string errors;
    std::string terminal;  // what went to standard error as a terminal
};

// How the lab's surroundings are set for a test: the input, whether standard error is a
// terminal, the clock and the machine's threads.
struct LabSetting {
    std::string input;
    bool terminal = false;
    std::time_t now = 1767225600;
    unsigned hardwareThreads = 4;
};

inline LabRun runLabWith(std::vector<std::string_view> args, const LabSetting& setting = {}) {
    std::istringstream in(setting.input);
    std::ostringstream out;
    std::ostringstream errors;
    std::ostringstream terminal;
    const lab::Environment environment{.in = in,
                                       .out = out,
                                       .errors = errors,
                                       .progressStream = setting.terminal ? &terminal : nullptr,
                                       .now = setting.now,
                                       .hardwareThreads = setting.hardwareThreads};
    LabRun run;
    run.status = lab::runLab(args, environment);
    run.out = out.str();
    run.errors = errors.str();
    run.terminal = terminal.str();
    return run;
}

// The same for a command line of strings made at run time.
inline LabRun runLabOn(const std::vector<std::string>& words, const LabSetting& setting = {}) {
    return runLabWith(std::vector<std::string_view>(words.begin(), words.end()), setting);
}

}  // namespace ttt::support
