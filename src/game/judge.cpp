#include "game/judge.h"

namespace ttt {

namespace {

struct Line {
    int a, b, c;
};

// Every line passes through at least one of the anchors 0, 4 and 8; this is the order in
// which the anchors' lines are tried.
constexpr Line Lines[] = {
    {0, 4, 8}, {0, 1, 2}, {0, 3, 6},  // through cell 0
    {4, 1, 7}, {4, 3, 5}, {4, 6, 2},  // through cell 4
    {8, 7, 6}, {8, 5, 2},             // through cell 8
};

}  // namespace

GameResult judge(const Board& board) {
    for (const Line& line : Lines) {
        // The marks are 1 and 2 and empty is 0, so the three cells AND to a non-zero mark
        // exactly when they all hold that same mark.
        const std::uint8_t mark = board[line.a] & board[line.b] & board[line.c];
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
