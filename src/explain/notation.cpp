/*
 * Writes cells and positions as short text and reads them back. parsePosition accepts the form
 * that positionText writes, so the two must keep the same glyphs, separator and cell order. The
 * readers return none on text that does not fit, and moveBettered builds its line from
 * positionText.
 */
#include "explain/notation.h"

#include <cctype>

#include "cli/format.h"

namespace ttt::explain {

using cli::trimmed;

namespace {

constexpr char RowSeparator = '/';

}  // namespace

std::optional<TableCell> parseCell(std::string_view text) {
    const std::string_view cell = trimmed(text);
    if (cell.size() == 1 && cell[0] >= '1' && cell[0] <= '9') {
        return TableCell(cell[0] - '1');
    }
    if (cell.size() != 2) {
        return std::nullopt;
    }
    // The cast matters because tolower is undefined for negative char values. "B2" gives column 1
    // and row 1, so cell 3 * 1 + 1 = 4, the same as the digit "5".
    const int column = std::tolower(static_cast<unsigned char>(cell[0])) - 'a';
    const int row = cell[1] - '1';
    if (column < 0 || column >= BoardSide || row < 0 || row >= BoardSide) {
        return std::nullopt;
    }
    return TableCell(BoardSide * row + column);
}

std::string positionText(const Board& board) {
    std::string text;
    for (int t = 0; t < CellCount; ++t) {
        if (t > 0 && t % BoardSide == 0) {
            text += RowSeparator;
        }
        text += MarkGlyphs[markAt(board, TableCell(t))];
    }
    return text;
}

std::optional<Board> parsePosition(std::string_view text) {
    constexpr std::size_t Length = CellCount + BoardSide - 1;
    if (text.size() != Length) {
        return std::nullopt;
    }
    Board board{};
    int t = 0;
    for (std::size_t at = 0; at < Length; ++at) {
        // Of the 11 characters, those at 3 and 7 must be separators; `t` counts cells alone, so it
        // falls behind `at` after each separator.
        if (at % (BoardSide + 1) == BoardSide) {
            if (text[at] != RowSeparator) {
                return std::nullopt;
            }
            continue;
        }
        int mark = 0;
        while (mark < MarkCount && MarkGlyphs[mark] != text.substr(at, 1)) {
            ++mark;
        }
        // No glyph matched, so the whole text is refused.
        if (mark == MarkCount) {
            return std::nullopt;
        }
        board = withMark(board, TableCell(t++), static_cast<Mark>(mark));
    }
    return board;
}

std::string moveBettered(const Board& position, TableCell taken, std::string_view word,
                         std::span<const TableCell> better) {
    std::string text =
        positionText(position) + "  takes " + cellName(taken) + "; " + std::string(word);
    for (const TableCell cell : better) {
        text += " " + cellName(cell);
    }
    return text;
}

}  // namespace ttt::explain
