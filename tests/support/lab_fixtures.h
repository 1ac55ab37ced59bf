#pragma once

#include <cstdint>
#include <vector>

#include "lab/study.h"

namespace ttt::support {

// A run's record made by hand: block b loses blockLosses[b] games, and the running figures
// follow as the program counts them.
inline lab::RunRecord handMadeRun(std::uint32_t second,
                                  const std::vector<std::int32_t>& blockLosses) {
    lab::RunRecord record{.second = second, .subjects = 7000, .blocks = {}};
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

}  // namespace ttt::support
