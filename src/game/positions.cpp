#include "game/positions.h"

#include <cassert>
#include <set>

#include "game/judge.h"
#include "game/minimax.h"

namespace ttt {

namespace {

int marksOf(const Board& board, Mark mark) {
    int count = 0;
    for (const std::uint8_t cell : board) {
        count += cell == mark;
    }
    return count;
}

void walk(const Board& board, std::set<Board>& seen, std::vector<Board>& met) {
    if (!seen.insert(board).second) {
        return;
    }
    met.push_back(board);
    for (int k = 0; k < CellCount; ++k) {
        const BoardCell cell(k);
        if (markAt(board, cell) != MarkEmpty) {
            continue;
        }
        const Board moved = withMark(board, cell, MarkLearner);
        if (judge(moved) != ResultOpen) {
            continue;
        }
        const Board reply = withMark(moved, teacherReplyCell(moved), MarkTeacher);
        if (judge(reply) == ResultOpen) {
            walk(reply, seen, met);
        }
    }
}

}  // namespace

bool learnerFaces(const Board& board) {
    const int teacher = marksOf(board, MarkTeacher);
    const int learner = marksOf(board, MarkLearner);
    return judge(board) == ResultOpen && (teacher == learner || teacher == learner + 1);
}

const std::vector<Board>& positionsLearnerFaces() {
    static const std::vector<Board> faced = [] {
        // Every cell holds one of the marks.
        constexpr int Boards = [] {
            int boards = 1;
            for (int cell = 0; cell < CellCount; ++cell) {
                boards *= MarkCount;
            }
            return boards;
        }();
        std::vector<Board> found;
        for (int number = 0; number < Boards; ++number) {
            Board board;
            for (int cell = 0, rest = number; cell < CellCount; ++cell, rest /= MarkCount) {
                board[cell] = static_cast<std::uint8_t>(rest % MarkCount);
            }
            if (learnerFaces(board)) {
                found.push_back(board);
            }
        }
        return found;
    }();
    return faced;
}

int facedIndex(const Board& board) {
    // By board number in base 3, board index 0 the lowest digit.
    static const std::vector<int> indices = [] {
        std::vector<int> byNumber(19683, -1);
        const std::vector<Board>& faced = positionsLearnerFaces();
        for (std::size_t i = 0; i < faced.size(); ++i) {
            int number = 0;
            for (int k = CellCount - 1; k >= 0; --k) {
                number = number * MarkCount + faced[i][static_cast<std::size_t>(k)];
            }
            byNumber[static_cast<std::size_t>(number)] = static_cast<int>(i);
        }
        return byNumber;
    }();
    int number = 0;
    for (int k = CellCount - 1; k >= 0; --k) {
        number = number * MarkCount + board[static_cast<std::size_t>(k)];
    }
    return indices[static_cast<std::size_t>(number)];
}

Outcome outcomeOfMove(const Board& board, BoardCell cell) {
    assert(markAt(board, cell) == MarkEmpty);
    // The teacher is to move after the learner, and scores from its own side.
    const float score = maxValue(withMark(board, cell, MarkLearner));
    if (score > ScoreDraw) {
        return OutcomeLoss;
    }
    return score < ScoreDraw ? OutcomeWin : OutcomeDraw;
}

std::vector<Board> positionsMetAgainstTeacher(std::span<const Board> openings) {
    std::set<Board> seen;
    std::vector<Board> met;
    for (const Board& opening : openings) {
        walk(opening, seen, met);
    }
    return met;
}

}  // namespace ttt
