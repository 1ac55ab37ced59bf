#include "game/positions.h"

#include <cassert>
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
        std::vector<Board> found;
        for (int number = 0; number < BoardNumbers; ++number) {
            if (const Board board = boardOfNumber(number); learnerFaces(board)) {
                found.push_back(board);
            }
        }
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

namespace {

// The outcome for the side of `mark` of a position that the teacher's search scores
// `score`, from the teacher's own side.
Outcome outcomeFor(Mark mark, float score) {
    const float own = mark == MarkTeacher ? score : -score;
    if (own > ScoreDraw) {
        return OutcomeWin;
    }
    return own < ScoreDraw ? OutcomeLoss : OutcomeDraw;
}

}  // namespace

Outcome outcomeOfMove(const Board& board, BoardCell cell) {
    assert(markAt(board, cell) == MarkEmpty);
    // The teacher is to move after the learner.
    return outcomeFor(MarkLearner, maxValue(withMark(board, cell, MarkLearner)));
}

Outcome outcomeOfTeachersMove(const Board& board, BoardCell cell) {
    assert(markAt(board, cell) == MarkEmpty);
    return outcomeFor(MarkTeacher, minValue(withMark(board, cell, MarkTeacher)));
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
