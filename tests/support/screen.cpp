#include "support/screen.h"

#include <cctype>

namespace ttt::support {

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
            // Only ESC [ digits ; digits H is expected.
            std::size_t end = i + 1;
            int numbers[2] = {0, 0};
            int which = 0;
            bool wellFormed = end < bytes.size() && bytes[end] == '[';
            for (++end; wellFormed && end < bytes.size() && bytes[end] != 'H'; ++end) {
                const char part = bytes[end];
                if (std::isdigit(static_cast<unsigned char>(part))) {
                    numbers[which] = numbers[which] * 10 + (part - '0');
                } else if (part == ';' && which == 0) {
                    which = 1;
                } else {
                    wellFormed = false;
                }
            }
            if (!wellFormed || end >= bytes.size() || which != 1) {
                problems_.push_back("unexpected escape sequence at byte " + std::to_string(i));
                return;
            }
            setCursor(numbers[1], numbers[0]);
            i = end;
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
    ++column_;
}

void Screen::newLine() {
    column_ = 1;
    if (row_ < rows_) {
        ++row_;
        return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(columns_, ' ');
}

}  // namespace ttt::support
