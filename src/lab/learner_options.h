#pragma once

#include "cli/command_line.h"
#include "driver/program.h"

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

}  // namespace ttt::lab
