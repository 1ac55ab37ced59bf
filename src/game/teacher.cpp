#include "game/teacher.h"

#include <cassert>

#include "driver/board_view.h"
#include "driver/learner.h"
#include "game/judge.h"

namespace ttt {

namespace {

// Start values of a running best: below and above every real score.
constexpr float Unbeaten = 1e10f;

float finishedScore(GameResult result) {
    switch (result) {
        case ResultTeacherWins:
            return ScoreTeacherWin;
        case ResultLearnerWins:
            return ScoreLearnerWin;
        default:
            return ScoreDraw;
    }
}

// One level of the search: the mover tries every empty cell in board-index order and
// keeps only a strictly better score, so the first of equal scores stands.
template <Mark Mover>
float searchValue(const Board& board) {
    const GameResult result = judge(board);
    if (result != ResultOpen) {
        return finishedScore(result);
    }
    constexpr bool teacherMoves = Mover == MarkTeacher;
    float best = teacherMoves ? -Unbeaten : Unbeaten;
    for (int k = 0; k < CellCount; ++k) {
        if (board[k] != MarkEmpty) {
            continue;
        }
        Board child = board;
        child[k] = Mover;
        const float value = teacherMoves ? minValue(child) : maxValue(child);
        if (teacherMoves ? value > best : value < best) {
            best = value;
        }
    }
    return best;
}

}  // namespace

float minValue(const Board& board) {
    return searchValue<MarkLearner>(board);
}

float maxValue(const Board& board) {
    return searchValue<MarkTeacher>(board);
}

void teacherMove(Learner& learner) {
    assert(judge(learner.board) == ResultOpen);
    float best = -Unbeaten;
    learner.bestBoard = learner.board;
    for (int k = 0; k < CellCount; ++k) {
        if (learner.board[k] != MarkEmpty) {
            continue;
        }
        learner.trialBoard = learner.board;
        learner.trialBoard[k] = MarkTeacher;
        const float value = minValue(learner.trialBoard);
        if (value > best) {
            learner.bestBoard = learner.trialBoard;
            best = value;
        }
    }
    learner.board = learner.bestBoard;
    drawBoard(learner);
}

}  // namespace ttt
