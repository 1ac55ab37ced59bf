#include "game/judge.h"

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
    if (const std::optional<Line> line = completedLine(board)) {
        return static_cast<GameResult>(board[(*line)[0]]);
    }
    return isFull(board) ? ResultDraw : ResultOpen;
}

}  // namespace ttt
