#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "cli/format.h"
#include "driver/program.h"
#include "driver/settings.h"

namespace ttt::lab {

// The operand SECOND and the option --blocks B of a command about the learner of a run,
// for Options with the members `second` and `blocks`.
template <typename Options>
cli::Option<Options> learnersSecond() {
    return {.name = "SECOND",
            .valueName = {},
            .field = cli::fieldOf<&Options::second>(),
            .help = "the start second of the learner's run, {range}",
            .range = {0, LastSecond}};
}

template <typename Options>
cli::Option<Options> learnersBlocks() {
    return {.name = "--blocks",
            .valueName = "B",
            .field = cli::fieldOf<&Options::blocks>(),
            .help = "the test blocks it trains for, {range} (default {default}, the program's own)",
            .range = {1, MostBlocks}};
}

// The options that train a run under other settings, for Options with the members
// `opponent` (std::optional<std::string>), `attempts` and `interval` (std::uint32_t, with
// the program's values).
template <typename Options>
cli::Option<Options> learnersOpponent() {
    return {.name = "--opponent",
            .valueName = "WHO",
            .field = cli::fieldOf<&Options::opponent>(),
            .help =
                "who it trains against: perfect, the teacher (the program's); random, a "
                "random empty cell; or mixed:P, a random move in P percent of its moves "
                "and the teacher's otherwise, P from 1 to 99. Test games are always "
                "against the teacher"};
}

template <typename Options>
cli::Option<Options> learnersAttempts() {
    return {.name = "--attempts",
            .valueName = "N",
            .field = cli::fieldOf<&Options::attempts>(),
            .help =
                "attempts at a new subject when the pool is generated, {range} (default "
                "{default}, the program's); the pool's size follows",
            .range = {1, MostAttempts}};
}

template <typename Options>
cli::Option<Options> learnersInterval() {
    return {.name = "--interval",
            .valueName = "C",
            .field = cli::fieldOf<&Options::interval>(),
            .help =
                "training cycles from one test block to the next, {range} (default "
                "{default}, the program's)",
            .range = {FewestInterval, MostInterval}};
}

// The settings that those options give. Throws UsageError naming `command` for an opponent
// that is none.
template <typename Options>
TrainingSettings settingsOf(const Options& options, std::string_view command) {
    TrainingSettings settings{.opponent = {},
                              .attempts = static_cast<std::int32_t>(options.attempts),
                              .interval = static_cast<std::int32_t>(options.interval)};
    if (options.opponent) {
        const std::optional<Opponent> opponent = opponentNamed(*options.opponent);
        if (!opponent) {
            throw cli::UsageError(command,
                                  "'--opponent' must be perfect, random or mixed:P "
                                  "with P from 1 to 99, not " +
                                      cli::quoted(*options.opponent));
        }
        settings.opponent = *opponent;
    }
    return settings;
}

}  // namespace ttt::lab
