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

// Each operation is formatted in full and added to the buffer in one piece: the stream's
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
    append(text.data(), static_cast<std::size_t>(at - text.data()));
}

void Console::write(std::string_view text) {
    append(text.data(), text.size());
}

void Console::write(std::int64_t number) {
    Text text;
    char* const at = appendNumber(text.data(), number);
    append(text.data(), static_cast<std::size_t>(at - text.data()));
}

void Console::lineEnd() {
    buffer_.push_back('\n');
    flush();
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
