#pragma once

#include <span>
#include <string_view>

#include "cli/command.h"

namespace ttt::lab {

using cli::Command;
using cli::Environment;

// The lab's commands, each in a file of its own.
extern const Command StudyCommand;
extern const Command ReplayCommand;
extern const Command ExplainCommand;
extern const Command EvaluateCommand;
extern const Command PlayCommand;
extern const Command SummarizeCommand;

// The whole lab on the arguments that follow the program's name: a command and its
// arguments, or --help (of the lab, or of the command named after it) or --version.
// Returns the exit status.
int runLab(std::span<const std::string_view> args, const Environment& environment);

}  // namespace ttt::lab
