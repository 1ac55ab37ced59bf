#include "game/judge.h"

#include "game/cell_set.h"

namespace ttt {

std::optional<Line> completedLine(const Board& board) {
    for (const Line& line : Lines) {
        // The marks are 1 and 2 and empty is 0, so the three cells AND to a non-zero mark
        // exactly when they all hold that same mark.
        if ((board[line[0]] & board[line[1]] & board[line[2]]) != MarkEmpty) {
            return line;
        }
    }
    return std::nullopt;
}

GameResult judge(const Board& board) {
    // The two marks' cells tell at once whether either holds a line; only a board on which
    // both do, which no game reaches, needs the lines in order.
    const MarkCells cells = markCellsOf(board);
    const bool teacherLine = HoldsLine[cells.teacher];
    const bool learnerLine = HoldsLine[cells.learner];
    if (teacherLine && learnerLine) {
        return static_cast<GameResult>(board[(*completedLine(board))[0]]);
    }
    if (teacherLine || learnerLine) {
        return teacherLine ? ResultTeacherWins : ResultLearnerWins;
    }
    return (cells.teacher | cells.learner) == AllCells ? ResultDraw : ResultOpen;
}

}  // namespace ttt
