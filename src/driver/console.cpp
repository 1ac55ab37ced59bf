#include "driver/console.h"

#include <array>
#include <charconv>
#include <cstddef>

namespace ttt {

namespace {

// The longest decimal form of a 64-bit integer, sign included.
constexpr std::ptrdiff_t NumberRoom = 20;

// Room for ESC [ row ; column H with two numbers of any size.
using Text = std::array<char, 2 * NumberRoom + 8>;

char* appendNumber(char* at, std::int64_t number) {
    return std::to_chars(at, at + NumberRoom, number).ptr;
}

}  // namespace

// Each operation is formatted in full and handed to the stream in one write: the stream's
// own formatting costs more than the text it writes.
void Console::moveTo(int column, int row) {
    Text text;
    char* at = text.data();
    *at++ = '\x1b';
    *at++ = '[';
    at = appendNumber(at, row);
    *at++ = ';';
    at = appendNumber(at, column);
    *at++ = 'H';
    out_.write(text.data(), at - text.data());
}

void Console::write(std::string_view text) {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void Console::write(std::int64_t number) {
    Text text;
    char* const at = appendNumber(text.data(), number);
    out_.write(text.data(), at - text.data());
}

void Console::lineEnd() {
    out_.put('\n');
    out_.flush();
}

void waitForCharacter(std::istream& in) {
    for (;;) {
        const auto character = in.get();
        if (character == std::istream::traits_type::eof()) {
            return;
        }
        if (character != ' ' && character != '\t' && character != '\n' && character != '\r') {
            return;
        }
    }
}

}  // namespace ttt
