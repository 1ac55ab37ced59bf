#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace ttt {

// The program's screen: text written at the cursor through one stream, and cursor moves
// to 1-based (column, row) places. Everything goes through the same stream, so a move
// never overtakes text written before it. Nothing here clears the screen. The text gathers
// in the console's own buffer and goes to the stream in large writes: at a line end, a
// flush, when the buffer is full, and when the console goes.
class Console {
public:
    explicit Console(std::ostream& out) : out_(out) { buffer_.reserve(BufferRoom); }
    ~Console() { drain(); }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Writes ESC [ row ; column H, the one control sequence the program uses.
    void moveTo(int column, int row);
    void write(std::string_view text);
    // A decimal integer, with no leading blanks or zeros.
    void write(std::int64_t number);
    // A newline, then a flush.
    void lineEnd();
    void flush() {
        drain();
        out_.flush();
    }
    // Whether everything written up to the last line end or flush could be written.
    bool good() const { return static_cast<bool>(out_); }

private:
    // A whole run writes about 74 kB, so it reaches the stream in a few pieces.
    static constexpr std::size_t BufferRoom = std::size_t{32} << 10;

    void append(const char* text, std::size_t size) {
        buffer_.append(text, size);
        if (buffer_.size() >= BufferRoom) {
            drain();
        }
    }
    void drain() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    std::ostream& out_;
    std::string buffer_;
};

// Waits for one character that is not a blank, a tab or a line end, and returns at once
// when the input ends instead. The character is not used.
void waitForCharacter(std::istream& in);

}  // namespace ttt
