#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "study/study.h"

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
extern const Command CompareCommand;
extern const Command ServeCommand;

// What the lab is, in the words of its help and its manual page.
inline constexpr std::string_view LabDescription =
    "Shows how tictactoe-learner learns. A run of the program is a pure function of the "
    "second it starts in, and every run the lab makes is the run the program makes when "
    "started in that second, unless --opponent, --attempts or --interval ask for a learner "
    "trained under other settings.";

// The lab's commands, in the order of its help, and the command lines that its help and its
// manual page give as examples.
std::span<const Command* const> labCommands();
const std::vector<std::string_view>& labExamples();

// A study's arguments read as the study command reads its command line, for a study that
// the page starts. Throws cli::UsageError.
study::StudyRequest studyArguments(std::span<const std::string_view> args);

// The whole lab on the arguments that follow the program's name: a command and its
// arguments, or --help (of the lab, or of the command named after it) or --version.
// Returns the exit status.
int runLab(std::span<const std::string_view> args, const Environment& environment);

}  // namespace ttt::lab
