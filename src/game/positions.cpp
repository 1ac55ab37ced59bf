/*
 * Collects the boards on which the learner is to move, in two ways. One filters every board by
 * mark counts and result, and numbers what remains through a look-up table built from that list.
 * The other plays forward from given openings, branching on the learner's moves but following the
 * teacher's single reply.
 */
#include "game/positions.h"

#include <array>
#include <set>

#include "game/judge.h"
#include "game/minimax.h"

namespace ttt {

namespace {

void walk(const Board& board, std::set<Board>& seen, std::vector<Board>& met) {
    // Different move orders can reach the same board; its first visit already covered everything
    // below it.
    if (!seen.insert(board).second) {
        return;
    }
    met.push_back(board);
    for (const BoardCell cell : emptyCells(board)) {
        const Board moved = withMark(board, cell, MarkLearner);
        // This also keeps full boards from teacherReplyCell, which needs an open position.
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

namespace {

// Whether it is the learner's turn with these marks of each side on the board: either side
// may open.
bool learnersTurn(int teacher, int learner) {
    // With one teacher's mark and none of the learner's, 1 == 0 + 1 holds; a lone learner's mark
    // fails both tests.
    return teacher == learner || teacher == learner + 1;
}

}  // namespace

bool learnerFaces(const Board& board) {
    return judge(board) == ResultOpen &&
           learnersTurn(marksOf(board, MarkTeacher), marksOf(board, MarkLearner));
}

const std::vector<Board>& positionsLearnerFaces() {
    static const std::vector<Board> faced = [] {
        std::vector<Board> found;
        // learnerFaces, from the marks counted as the boards turn.
        forEveryBoard([&](int, const Board& board, const std::array<int, MarkCount>& marks) {
            if (learnersTurn(marks[MarkTeacher], marks[MarkLearner]) &&
                judge(board) == ResultOpen) {
                found.push_back(board);
            }
        });
        return found;
    }();
    return faced;
}

int facedIndexOfNumber(int number) {
    static const std::vector<int> indices = [] {
        // Boards the learner never faces keep the -1.
        std::vector<int> byNumber(BoardNumbers, -1);
        const std::vector<Board>& faced = positionsLearnerFaces();
        for (std::size_t i = 0; i < faced.size(); ++i) {
            byNumber[static_cast<std::size_t>(boardNumber(faced[i]))] = static_cast<int>(i);
        }
        return byNumber;
    }();
    // The number is not range-checked: it must lie from 0 to BoardNumbers - 1.
    return indices[static_cast<std::size_t>(number)];
}

int facedIndex(const Board& board) {
    return facedIndexOfNumber(boardNumber(board));
}

std::vector<Board> positionsMetAgainstTeacher(std::span<const Board> openings) {
    // Shared by all openings, so one already met from an earlier opening adds nothing.
    std::set<Board> seen;
    std::vector<Board> met;
    for (const Board& opening : openings) {
        walk(opening, seen, met);
    }
    return met;
}

}  // namespace ttt
