#include "game/judge.h"

namespace ttt {

GameResult judge(const Board& board) {
    for (const Line& line : Lines) {
        // The marks are 1 and 2 and empty is 0, so the three cells AND to a non-zero mark
        // exactly when they all hold that same mark.
        const std::uint8_t mark = board[line[0]] & board[line[1]] & board[line[2]];
        if (mark != MarkEmpty) {
            return static_cast<GameResult>(mark);
        }
    }
    for (const std::uint8_t cell : board) {
        if (cell == MarkEmpty) {
            return ResultOpen;
        }
    }
    return ResultDraw;
}

}  // namespace ttt
