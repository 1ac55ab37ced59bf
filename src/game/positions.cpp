#include "game/positions.h"

#include <array>
#include <set>

#include "game/judge.h"
#include "game/minimax.h"

namespace ttt {

namespace {

void walk(const Board& board, std::set<Board>& seen, std::vector<Board>& met) {
    if (!seen.insert(board).second) {
        return;
    }
    met.push_back(board);
    for (const BoardCell cell : emptyCells(board)) {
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
        std::vector<Board> found;
        // learnerFaces, from the marks counted as the boards turn.
        forEveryBoard([&](int, const Board& board, const std::array<int, MarkCount>& marks) {
            const int teacher = marks[MarkTeacher];
            const int learner = marks[MarkLearner];
            if ((teacher == learner || teacher == learner + 1) && judge(board) == ResultOpen) {
                found.push_back(board);
            }
        });
        return found;
    }();
    return faced;
}

int facedIndex(const Board& board) {
    static const std::vector<int> indices = [] {
        std::vector<int> byNumber(BoardNumbers, -1);
        const std::vector<Board>& faced = positionsLearnerFaces();
        for (std::size_t i = 0; i < faced.size(); ++i) {
            byNumber[static_cast<std::size_t>(boardNumber(faced[i]))] = static_cast<int>(i);
        }
        return byNumber;
    }();
    return indices[static_cast<std::size_t>(boardNumber(board))];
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
