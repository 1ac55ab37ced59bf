#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace ttt::cli {

// The words of an option that says when to colour, as GNU tools spell it: --color WHEN.
inline constexpr std::array<std::string_view, 3> ColourWords{"auto", "always", "never"};

// Whether a command colours what it writes to standard output, by the word given (none is
// "auto"): "always", "never", or with "auto" when standard output is a terminal, NO_COLOR
// is unset or empty, and TERM is not "dumb". A word given on the command line wins over
// NO_COLOR.
bool coloursOutput(const std::optional<std::string>& word, const Environment& environment);

}  // namespace ttt::cli
