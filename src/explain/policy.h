#pragma once

#include <cstddef>
#include <vector>

#include "game/board.h"
#include "learning/cell_table.h"
#include "subjects/subject_pool.h"

namespace ttt::explain {

// A position where the learner's move throws away a draw that another cell would have
// kept: the cell it takes and the cells that keep the draw.
struct LostDraw {
    Board position{};
    TableCell taken{0};
    std::vector<TableCell> keeping;
};

// The learner's play over every position it can meet against its teacher from the test
// openings: how many there are, and where its move throws away a draw, fewest marks first
// and then in the order of positionText.
struct Policy {
    std::size_t positions = 0;
    std::vector<LostDraw> lostDraws;
};
Policy policyAgainstTeacher(SubjectPool& pool, const CellTables& tables);

}  // namespace ttt::explain
