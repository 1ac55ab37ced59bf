#include "game/minimax.h"

#include <cstdint>
#include <utility>

#include "game/cell_set.h"
#include "game/judge.h"

namespace ttt {

namespace {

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

// The outcome of an open position near the end, with `Free` empty cells, 1 to 4, for the
// side to move, which holds `mine` against `theirs`: +1 a win, 0 a draw, -1 a loss. These
// positions are valued in closed form. A child is a win exactly when the mover's new mark
// completes a line, which one look-up tells for all empty cells, and a position with such
// a child is a win whatever its other children hold. Otherwise the opponent's threats
// decide: a cell that would complete one of the opponent's lines is taken by the opponent
// next unless the mover takes it now, so with two threats every child loses, and with one
// the child that blocks it is the best. Without a threat the value is the best of the
// children's, each the negated outcome of the opponent's position; with two cells left and
// no threat the board fills and draws. GCC inlines the levels into the search by itself;
// clang is asked to.
#if defined(__clang__)
#define TTT_CLOSED_FORM_INLINE [[gnu::always_inline]] inline
#else
#define TTT_CLOSED_FORM_INLINE inline
#endif
template <int Free>
TTT_CLOSED_FORM_INLINE int outcomeNearEnd(CellSet mine, CellSet theirs) {
    const CellSet empty = AllCells & ~(mine | theirs);
    if ((CompletingCells[mine] & empty) != 0) {
        return 1;
    }
    if constexpr (Free == 1) {
        return 0;
    } else {
        const CellSet threats = CompletingCells[theirs] & empty;
        if (threats != 0) {
            if ((threats & (threats - 1)) != 0) {
                return -1;
            }
            return -outcomeNearEnd<Free - 1>(theirs, mine | threats);
        }
        if constexpr (Free == 2) {
            return 0;
        } else {
            int best = -1;
            CellSet rest = empty;
            for (int child = 0; child < Free; ++child) {
                const CellSet cell = rest & (0u - rest);
                rest ^= cell;
                const int value = -outcomeNearEnd<Free - 1>(theirs, mine | cell);
                best = value > best ? value : best;
            }
            return best;
        }
    }
}

// The deepest positions that the search tries every child of: below, outcomeNearEnd.
constexpr int ClosedFormCells = 4;

// The outcome of an open position with `Free` empty cells for the side to move, which
// holds the cells `mine` against the opponent's `theirs`: +1 a win, 0 a draw, -1 a loss.
// Every child is judged at once: since the position is open, a child is a win exactly when
// the mover's new mark completes a line, which one look-up tells for all empty cells. A
// child that does not win is searched, to the end of the game, and its value is the
// negated outcome of the opponent's position; the position's is the best of its children's.
// Positions of ClosedFormCells empty cells or fewer are valued in closed form. Free is a
// template parameter, so each depth is a function of its own.
template <int Free>
requires(Free <= ClosedFormCells) TTT_CLOSED_FORM_INLINE
    int outcomeOpen(CellSet mine, CellSet theirs) {
    return outcomeNearEnd<Free>(mine, theirs);
}

template <int Free>
requires(Free > ClosedFormCells) int outcomeOpen(CellSet mine, CellSet theirs) {
    const CellSet empty = AllCells & ~(mine | theirs);
    const CellSet winning = CompletingCells[mine] & empty;
    int best = -1;
    // Exactly Free children: a loop of known length, which the compiler unrolls.
    CellSet rest = empty;
    for (int child = 0; child < Free; ++child) {
        const CellSet cell = rest & (0u - rest);
        rest ^= cell;
        const int value = (winning & cell) != 0 ? 1 : -outcomeOpen<Free - 1>(theirs, mine | cell);
        best = value > best ? value : best;
    }
    return best;
}

// Enters the search at the depth of the position's free cells, 1 to 9.
template <int... Free>
int outcomeAtDepth(int free, CellSet mine, CellSet theirs,
                   std::integer_sequence<int, Free...> /*depths*/) {
    using Search = int (*)(CellSet, CellSet);
    constexpr Search byFreeCells[] = {outcomeOpen<Free + 1>...};
    return byFreeCells[free - 1](mine, theirs);
}

// The minimax score of a position with Mover to move: the outcome for the mover, as the
// teacher's score. The scores count no moves, so the outcome tells them exactly.
template <Mark Mover>
float searchValue(const Board& board) {
    const GameResult result = judge(board);
    if (result != ResultOpen) {
        return finishedScore(result);
    }
    const MarkCells cells = markCellsOf(board);
    const CellSet mine = Mover == MarkTeacher ? cells.teacher : cells.learner;
    const CellSet theirs = Mover == MarkTeacher ? cells.learner : cells.teacher;
    const int free = CellCount - CellsIn[mine | theirs];
    const int outcome =
        outcomeAtDepth(free, mine, theirs, std::make_integer_sequence<int, CellCount>{});
    constexpr float win = Mover == MarkTeacher ? ScoreTeacherWin : ScoreLearnerWin;
    constexpr float loss = Mover == MarkTeacher ? ScoreLearnerWin : ScoreTeacherWin;
    return outcome > 0 ? win : outcome < 0 ? loss : ScoreDraw;
}

}  // namespace

float minValue(const Board& board) {
    return searchValue<MarkLearner>(board);
}

float maxValue(const Board& board) {
    return searchValue<MarkTeacher>(board);
}

BoardCell teacherReplyCell(const Board& board) {
    float best = -ScoreUnbeaten;
    BoardCell reply(0);
    for (const BoardCell cell : emptyCells(board)) {
        const float value = minValue(withMark(board, cell, MarkTeacher));
        if (value > best) {
            best = value;
            reply = cell;
        }
    }
    return reply;
}

}  // namespace ttt
