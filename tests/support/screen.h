#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ttt::support {

// The one control sequence the program writes: ESC [ row ; column H, a cursor move.
struct CursorMove {
    int column = 0;
    int row = 0;
    std::size_t length = 0;  // bytes of the sequence
};

// The cursor move that starts at bytes[at], or nothing if the bytes there are not one.
std::optional<CursorMove> parseCursorMove(std::string_view bytes, std::size_t at);

// One piece of text that the program wrote after a cursor move. Text written before the
// first move has column and row 0.
struct Write {
    int column = 0;
    int row = 0;
    std::string text;
};

// Splits the program's output at its cursor moves. Throws on a malformed escape sequence.
std::vector<Write> splitWrites(std::string_view bytes);

// A character-cell terminal that the program's bytes are played into, so a test can read
// what a person would see. It understands printable text, "\n" (to column 1 of the next
// row, scrolling at the bottom) and the cursor move. Anything else is recorded in
// problems(), since the program writes nothing else.
class Screen {
public:
    explicit Screen(int columns = 80, int rows = 24);

    // Puts text on the screen before the program runs, as a shell prompt would be.
    void put(int column, int row, std::string_view text);
    void setCursor(int column, int row);

    void play(std::string_view bytes);

    // Row `row` (1-based) with trailing blanks removed.
    std::string row(int row) const;
    // `length` characters from (column, row).
    std::string text(int column, int row, int length) const;
    int cursorColumn() const { return column_; }
    int cursorRow() const { return row_; }
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void writeCharacter(char character);
    void newLine();

    int columns_;
    int rows_;
    int column_ = 1;
    int row_ = 1;
    std::vector<std::string> cells_;
    std::vector<std::string> problems_;
};

}  // namespace ttt::support
