#include "support/fixtures.h"

#include <stdexcept>

namespace ttt::support {

namespace {

std::uint8_t markOf(char glyph) {
    switch (glyph) {
        case '.':
            return MarkEmpty;
        case 'C':
            return MarkTeacher;
        case 'A':
            return MarkLearner;
        default:
            throw std::invalid_argument("not a board glyph");
    }
}

}  // namespace

Board boardFromRows(std::string_view top, std::string_view middle, std::string_view bottom) {
    const std::string_view rows[] = {top, middle, bottom};
    Board board{};
    for (int row = 0; row < 3; ++row) {
        if (rows[row].size() != 3) {
            throw std::invalid_argument("a board row has three glyphs");
        }
        for (int column = 0; column < 3; ++column) {
            board[3 * column + row] = markOf(rows[row][column]);
        }
    }
    return board;
}

int countMarks(const Board& board, Mark mark) {
    int count = 0;
    for (const std::uint8_t cell : board) {
        count += cell == mark;
    }
    return count;
}

bool holdsLine(const Board& board, Mark mark) {
    for (const auto& line : Lines) {
        if (board[line[0]] == mark && board[line[1]] == mark && board[line[2]] == mark) {
            return true;
        }
    }
    return false;
}

bool tracedFromValues(const CellTable& table) {
    for (std::size_t j = 0; j < table.size; ++j) {
        if (table.trace[j] != (table.subject[j]->value ? 1.0f : -1.0f)) {
            return false;
        }
    }
    return true;
}

bool untraced(const CellTable& table) {
    for (std::size_t j = 0; j < table.size; ++j) {
        if (table.trace[j] != 0.0f) {
            return false;
        }
    }
    return true;
}

}  // namespace ttt::support
