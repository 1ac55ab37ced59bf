#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

namespace ttt::cli {

// Manual pages and shell completion, made from the same tables that parse a command line,
// so that the three cannot disagree.

// `text` as roff takes it on a line of its own: backslashes and hyphens escaped, and a
// leading dot or quote kept from reading as a request.
std::string roffText(std::string_view text);

// The heading and the NAME section of a page in section 1: "tictactoe-lab-study".
std::string pageHeading(std::string_view page, std::string_view version, std::string_view summary);

// A section: ".SH NAME" and its paragraphs, blank lines between paragraphs kept as such.
std::string pageSection(std::string_view name, std::string_view text);

// The page of one command of `program`: its synopsis, description, arguments and options
// from the table (with their ranges and defaults, as --help shows them), notes, examples,
// and a pointer back to the program's own page.
std::string commandPage(std::string_view program, std::string_view version, const Command& command);

// A bash completion script for `program`: its commands, each command's options after it,
// and file names after an option or operand whose value is a FILE.
std::string bashCompletion(std::string_view program, std::span<const Command* const> commands);

}  // namespace ttt::cli
