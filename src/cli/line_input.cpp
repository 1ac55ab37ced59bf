/*
 * Takes lines byte by byte straight from the stream's buffer, and sets the stream's state bits
 * itself, since that path bypasses the stream's own bookkeeping.
 */
#include "cli/line_input.h"

namespace ttt::cli {

std::optional<InputLine> readLine(std::istream& in, std::size_t limit) {
    InputLine line;
    std::streambuf* const buffer = in.rdbuf();
    if (!in.good() || buffer == nullptr) {
        in.setstate(std::ios::failbit);
        return std::nullopt;
    }
    bool any = false;
    for (;;) {
        const std::streambuf::int_type next = buffer->sbumpc();
        if (std::streambuf::traits_type::eq_int_type(next, std::streambuf::traits_type::eof())) {
            // For a last line "ab" without a newline only eofbit is set and "ab" is returned; the
            // next call finds the stream no longer good and returns none.
            in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            if (!any) {
                return std::nullopt;
            }
            return line;
        }
        any = true;
        const char c = std::streambuf::traits_type::to_char_type(next);
        if (c == '\n') {
            return line;
        }
        if (line.text.size() < limit) {
            line.text += c;
        } else {
            line.tooLong = true;
        }
    }
}

}  // namespace ttt::cli
