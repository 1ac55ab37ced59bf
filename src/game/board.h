#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ttt {

// The board is three by three cells, each empty or holding one player's mark.
inline constexpr int BoardSide = 3;
inline constexpr int CellCount = BoardSide * BoardSide;

// The value held by one cell. A win is reported as the winner's mark (see GameResult).
enum Mark : std::uint8_t {
    MarkEmpty = 0,
    MarkTeacher = 1,
    MarkLearner = 2,
};
inline constexpr int MarkCount = 3;

// The text shown for each mark value, on the program's screen and in the lab.
inline constexpr std::array<std::string_view, MarkCount> MarkGlyphs = {".", "C", "A"};

// Nine cells indexed by the board index k = 0..8. The lines of three are the triples of
// equal k / 3, the triples of equal k % 3, and the two diagonals {0, 4, 8} and {2, 4, 6}.
// On screen k / 3 selects the column and k % 3 the row.
using Board = std::array<std::uint8_t, CellCount>;

inline constexpr Board EmptyBoard{};

// The eight lines of three, by board index. Every line passes through at least one of the
// anchors 0, 4 and 8, and they are listed by anchor: the judge tries them in this order.
using Line = std::array<int, BoardSide>;
inline constexpr std::array<Line, 8> Lines = {{
    {0, 4, 8},
    {0, 1, 2},
    {0, 3, 6},  // through cell 0
    {4, 1, 7},
    {4, 3, 5},
    {4, 6, 2},  // through cell 4
    {8, 7, 6},
    {8, 5, 2},  // through cell 8
}};

// A cell has two orders, each a type of its own, so that one is never passed where the
// other is meant. In board order a cell is its byte in the Board, k = 0..8; in table order
// it is t = 3 * (k % 3) + k / 3, which runs along the screen rows: the order of the cell
// tables and the base subjects, and of the cells as a person reads the board (t / 3 the
// row from the top, t % 3 the column from the left).
struct BoardCell {
    int index = 0;
    constexpr explicit BoardCell(int k) : index(k) {}
    bool operator==(const BoardCell&) const = default;
};

struct TableCell {
    int index = 0;
    constexpr explicit TableCell(int t) : index(t) {}
    bool operator==(const TableCell&) const = default;
};

// The mapping between the orders is its own inverse.
constexpr TableCell toTable(BoardCell cell) {
    return TableCell(BoardSide * (cell.index % BoardSide) + cell.index / BoardSide);
}
constexpr BoardCell toBoard(TableCell cell) {
    return BoardCell(BoardSide * (cell.index % BoardSide) + cell.index / BoardSide);
}

// The mark in a cell, named in either order.
constexpr std::uint8_t markAt(const Board& board, BoardCell cell) {
    return board[static_cast<std::size_t>(cell.index)];
}
constexpr std::uint8_t markAt(const Board& board, TableCell cell) {
    return markAt(board, toBoard(cell));
}

// Whether a cell, named in either order, holds no mark.
constexpr bool isEmpty(const Board& board, BoardCell cell) {
    return markAt(board, cell) == MarkEmpty;
}
constexpr bool isEmpty(const Board& board, TableCell cell) {
    return isEmpty(board, toBoard(cell));
}

// Whether no cell of `board` is empty.
constexpr bool isFull(const Board& board) {
    for (const std::uint8_t mark : board) {
        if (mark == MarkEmpty) {
            return false;
        }
    }
    return true;
}

// A move applied: `board` with `mark` put into `cell`, which must be empty.
constexpr Board withMark(Board board, BoardCell cell, Mark mark) {
    assert(isEmpty(board, cell) && "a mark goes into an empty cell");
    board[static_cast<std::size_t>(cell.index)] = mark;
    return board;
}
constexpr Board withMark(const Board& board, TableCell cell, Mark mark) {
    return withMark(board, toBoard(cell), mark);
}

// Up to nine cells of one order, in the order they were added: a list that needs no heap.
template <typename Cell>
class CellList {
public:
    constexpr void add(Cell cell) { cells_[static_cast<std::size_t>(count_++)] = cell; }
    constexpr int size() const { return count_; }
    constexpr bool empty() const { return count_ == 0; }
    constexpr Cell operator[](int i) const { return cells_[static_cast<std::size_t>(i)]; }
    constexpr const Cell* begin() const { return cells_.data(); }
    constexpr const Cell* end() const { return cells_.data() + count_; }
    constexpr bool contains(Cell cell) const {
        for (const Cell held : *this) {
            if (held == cell) {
                return true;
            }
        }
        return false;
    }

private:
    std::array<Cell, CellCount> cells_{Cell(0), Cell(0), Cell(0), Cell(0), Cell(0),
                                       Cell(0), Cell(0), Cell(0), Cell(0)};
    int count_ = 0;
};

// The empty cells of `board`, in board order (the order of the teacher's search) or in table
// order (the order of the learner's tables and of a person reading the board).
constexpr CellList<BoardCell> emptyCells(const Board& board) {
    CellList<BoardCell> cells;
    for (int k = 0; k < CellCount; ++k) {
        if (isEmpty(board, BoardCell(k))) {
            cells.add(BoardCell(k));
        }
    }
    return cells;
}
constexpr CellList<TableCell> emptyCellsInTableOrder(const Board& board) {
    CellList<TableCell> cells;
    for (int t = 0; t < CellCount; ++t) {
        if (isEmpty(board, TableCell(t))) {
            cells.add(TableCell(t));
        }
    }
    return cells;
}

// The cells of `board` that hold `mark`.
constexpr int marksOf(const Board& board, Mark mark) {
    int count = 0;
    for (const std::uint8_t cell : board) {
        count += cell == mark;
    }
    return count;
}

// Every board as a number in base 3, board index 0 the lowest digit: 0 to BoardNumbers - 1,
// and back.
inline constexpr int BoardNumbers = 19683;  // 3^9

// 3 to the power of each cell: what a mark there adds to a board's number, times the mark.
inline constexpr std::array<int, CellCount> CellWeights = [] {
    std::array<int, CellCount> weights{};
    int weight = 1;
    for (int& each : weights) {
        each = weight;
        weight *= MarkCount;
    }
    return weights;
}();

constexpr int boardNumber(const Board& board) {
    int number = 0;
    for (int k = CellCount - 1; k >= 0; --k) {
        number = number * MarkCount + board[static_cast<std::size_t>(k)];
    }
    return number;
}
constexpr Board boardOfNumber(int number) {
    Board board{};
    for (int k = 0; k < CellCount; ++k, number /= MarkCount) {
        board[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(number % MarkCount);
    }
    return board;
}

// Calls visit(number, board, marks) for every board in the order of its number, with the
// count of each kind of mark on it, marks[MarkEmpty] the empty cells: the boards turn as an
// odometer of base 3 whose first cell turns fastest, a few steps a board.
template <typename Visit>
void forEveryBoard(Visit&& visit) {
    Board board{};
    std::array<int, MarkCount> marks{};
    marks[MarkEmpty] = CellCount;
    for (int number = 0; number < BoardNumbers; ++number) {
        visit(number, std::as_const(board), std::as_const(marks));
        for (std::uint8_t& cell : board) {
            --marks[cell];
            cell = static_cast<std::uint8_t>((cell + 1) % MarkCount);
            ++marks[cell];
            if (cell != MarkEmpty) {
                break;
            }
        }
    }
}

// A cell by its column on the screen, a, b or c from the left, and its row, 1, 2 or 3 from
// the top: "a1" is the top left cell, "b2" the centre; in table order a1 b1 c1 a2 ... c3.
inline std::string cellName(TableCell cell) {
    return {static_cast<char>('a' + cell.index % BoardSide),
            static_cast<char>('1' + cell.index / BoardSide)};
}

}  // namespace ttt
