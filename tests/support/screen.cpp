/*
 * Reads terminal output in two ways: splitWrites cuts it into pieces of text by position, and
 * Screen plays it into a grid of cells. Both rely on parseCursorMove to recognise a cursor move
 * and tell how many bytes it takes. They differ on a bad escape sequence: splitWrites throws,
 * whereas Screen notes a problem and stops playing.
 */
#include "support/screen.h"

#include <cctype>
#include <stdexcept>

namespace ttt::support {

std::optional<CursorMove> parseCursorMove(std::string_view bytes, std::size_t at) {
    if (bytes.substr(at, 2) != "\x1b[") {
        return std::nullopt;
    }
    int numbers[2] = {0, 0};
    int which = 0;
    // Whether the current number has a digit yet, so that a missing row or column is rejected
    // rather than read as 0.
    bool digits = false;
    for (std::size_t end = at + 2; end < bytes.size(); ++end) {
        const char part = bytes[end];
        if (std::isdigit(static_cast<unsigned char>(part))) {
            numbers[which] = numbers[which] * 10 + (part - '0');
            digits = true;
        } else if (part == ';' && which == 0 && digits) {
            which = 1;
            digits = false;
        } else if (part == 'H' && which == 1 && digits) {
            // For ESC [ 12 ; 5 H this gives row 12, column 5 and length 7.
            return CursorMove{.column = numbers[1], .row = numbers[0], .length = end + 1 - at};
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::vector<Write> splitWrites(std::string_view bytes) {
    // The first piece exists from the start, so the result is never empty and may begin with empty
    // text.
    std::vector<Write> writes(1);
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] != '\x1b') {
            writes.back().text += bytes[i++];
            continue;
        }
        const std::optional<CursorMove> move = parseCursorMove(bytes, i);
        if (!move) {
            throw std::runtime_error("malformed escape sequence at byte " + std::to_string(i));
        }
        writes.push_back(Write{.column = move->column, .row = move->row, .text = {}});
        i += move->length;
    }
    return writes;
}

Screen::Screen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(rows, std::string(columns, ' ')) {}

void Screen::put(int column, int row, std::string_view text) {
    setCursor(column, row);
    for (const char character : text) {
        writeCharacter(character);
    }
}

void Screen::setCursor(int column, int row) {
    column_ = column;
    row_ = row;
}

void Screen::play(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char character = bytes[i];
        if (character == '\n') {
            newLine();
        } else if (character == '\x1b') {
            const std::optional<CursorMove> move = parseCursorMove(bytes, i);
            if (!move) {
                problems_.push_back("unexpected escape sequence at byte " + std::to_string(i));
                // The sequence's length is unknown, so nothing after it can be placed; a stray
                // control character is only noted and skipped.
                return;
            }
            setCursor(move->column, move->row);
            // One less than the length, because the loop adds the last byte.
            i += move->length - 1;
        } else if (std::isprint(static_cast<unsigned char>(character))) {
            writeCharacter(character);
        } else {
            problems_.push_back("control character " +
                                std::to_string(static_cast<unsigned char>(character)) +
                                " at byte " + std::to_string(i));
        }
    }
}

std::string Screen::row(int row) const {
    std::string line = cells_.at(row - 1);
    // On a blank row the search gives npos, and npos + 1 is 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string Screen::text(int column, int row, int length) const {
    return cells_.at(row - 1).substr(column - 1, length);
}

void Screen::writeCharacter(char character) {
    if (row_ >= 1 && row_ <= rows_ && column_ >= 1 && column_ <= columns_) {
        cells_[row_ - 1][column_ - 1] = character;
    } else {
        problems_.push_back("write outside the screen at column " + std::to_string(column_) +
                            ", row " + std::to_string(row_));
    }
    // The cursor moves on even past the right edge: there is no wrapping, and each further
    // character is noted as a problem.
    ++column_;
}

void Screen::newLine() {
    column_ = 1;
    if (row_ < rows_) {
        ++row_;
        return;
    }
    // On the bottom row the cursor stays and the text moves up: the top row is lost and a blank
    // one joins below.
    cells_.erase(cells_.begin());
    cells_.emplace_back(columns_, ' ');
}

}  // namespace ttt::support
