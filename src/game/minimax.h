#pragma once

#include <optional>

#include "game/board.h"
#include "game/game.h"

namespace ttt {

// Scores of a finished game, from the teacher's side. How many moves a game took does not
// count: a win now and a win forced three moves later both score ScoreTeacherWin.
inline constexpr float ScoreTeacherWin = 10.0f;
inline constexpr float ScoreLearnerWin = -10.0f;
inline constexpr float ScoreDraw = 0.0f;

// Start values of a running best score: below and above every real score.
inline constexpr float ScoreUnbeaten = 1e10f;

// The score of a position with the learner to move, by a complete minimax search of the
// rest of the game: no depth limit, no pruning, no memory of earlier searches. A finished
// position scores by its result.
float minValue(const Board& board);

// The same with the teacher to move.
float maxValue(const Board& board);

// The cell of the teacher's reply to `board`, an open position with the teacher to move: each
// empty cell in board-index order is tried and the position after the teacher's mark there
// scored by minValue. Only a strictly higher score replaces the best, so the teacher takes
// the lowest board index among its best moves, and may prefer a forced win at a lower index
// to an immediate win at a higher one.
BoardCell teacherReplyCell(const Board& board);

// The teacher as one side of a game: its reply on every position where it is to move.
class TeacherMover final : public Mover {
public:
    std::optional<TableCell> move(const Board& board, Mark /*mark*/) override {
        return toTable(teacherReplyCell(board));
    }
};

}  // namespace ttt
