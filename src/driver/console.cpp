#include "driver/console.h"

namespace ttt {

void Console::moveTo(int column, int row) {
    out_ << "\x1b[" << row << ';' << column << 'H';
}

void Console::write(std::string_view text) {
    out_ << text;
}

void Console::write(std::int64_t number) {
    out_ << number;
}

void Console::lineEnd() {
    out_ << '\n' << std::flush;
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
