#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string_view>

namespace ttt {

// The program's screen: text written at the cursor through one stream, and cursor moves
// to 1-based (column, row) places. Everything goes through the same stream, so a move
// never overtakes text written before it. Nothing here clears the screen.
class Console {
public:
    explicit Console(std::ostream& out) : out_(out) {}

    // Writes ESC [ row ; column H, the one control sequence the program uses.
    void moveTo(int column, int row);
    void write(std::string_view text);
    // A decimal integer, with no leading blanks or zeros.
    void write(std::int64_t number);
    // A newline, then a flush.
    void lineEnd();
    void flush() { out_.flush(); }
    // Whether everything written so far could be written.
    bool good() const { return static_cast<bool>(out_); }

private:
    std::ostream& out_;
};

// Waits for one character that is not a blank, a tab or a line end, and returns at once
// when the input ends instead. The character is not used.
void waitForCharacter(std::istream& in);

}  // namespace ttt
