#pragma once

#include <optional>
#include <vector>

#include "explain/choice.h"
#include "explain/decision.h"
#include "game/board.h"
#include "learning/cell_table.h"
#include "subjects/subject_pool.h"

namespace ttt::explain {

// One move of the learner's in a game that it plays now: the position it faces, what it
// makes of it and why, and the teacher's reply, none when the learner's move ends the game.
struct MoveNow {
    Board position{};
    Choice choice;
    Decision decision;
    std::optional<TableCell> answer;
};

// A test game as it would go if one began now, from one of testOpenings(): the learner's
// moves, every move in order (the teacher's opening among them), and the final board.
struct GameNow {
    Board opening{};
    std::vector<MoveNow> moves;
    std::vector<TableCell> cells;
    Board end{};
};
GameNow gameNow(const Board& opening, SubjectPool& pool, const CellTables& tables);

// Both games of a test block now, from testOpenings() in their order.
std::vector<GameNow> testGamesNow(SubjectPool& pool, const CellTables& tables);

// The two openings of a test block: the teacher's in the centre, and the learner's own.
std::vector<Board> testOpenings();

}  // namespace ttt::explain
