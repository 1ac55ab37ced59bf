#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace ttt::cli {

// A line of input as a prompt reads it: its text without the line end, and whether it was
// longer than the reader keeps.
struct InputLine {
    std::string text;
    bool tooLong = false;
};

// The next line of `in`, of which at most `limit` bytes are kept: the rest of a longer line
// is read and dropped, so that a line without end takes no more memory than that. A last
// line without its line end is a line; none at the end of the input.
std::optional<InputLine> readLine(std::istream& in, std::size_t limit);

}  // namespace ttt::cli
