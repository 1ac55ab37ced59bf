#pragma once

#include <span>
#include <string_view>

#include "lab/command.h"

namespace ttt::lab {

// The whole lab on the arguments that follow the program's name: a command and its
// arguments, or --help (of the lab, or of the command named after it) or --version.
// Returns the exit status.
int runLab(std::span<const std::string_view> args, const Environment& environment);

}  // namespace ttt::lab
