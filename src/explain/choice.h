#pragma once

#include <utility>
#include <vector>

#include "game/board.h"
#include "game/perfect_play.h"
#include "learning/cell_table.h"
#include "subjects/subject_pool.h"

namespace ttt::explain {

// One empty cell as the learner sees it on a position: its score (high + low, as the
// greedy move forms it) and the outcome of a move there under perfect play.
struct CellView {
    TableCell cell{0};
    float score = 0.0f;
    Outcome outcome = OutcomeDraw;
};

// What the learner makes of a position that it faces: the cell that its greedy move takes
// (the greedy move's own choice) and every empty cell in table order.
struct Choice {
    TableCell taken{0};
    std::vector<CellView> cells;
    const CellView& takenCell() const;
    // The lowest and the highest score of the empty cells.
    std::pair<float, float> scoreRange() const;
};

// Encodes `board` into the pool (its values change; no statistic does) and asks the
// greedy move.
Choice choiceOn(const Board& board, SubjectPool& pool, const CellTables& tables);

}  // namespace ttt::explain
