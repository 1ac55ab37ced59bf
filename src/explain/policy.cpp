/*
 * Walks the positions met from the test openings, asks choiceOn for the learner's pick and the
 * outcome of each cell, and keeps those where the pick loses though another cell does not. A final
 * sort gives the list a fixed order.
 */
#include "explain/policy.h"

#include <algorithm>

#include "explain/choice.h"
#include "explain/games_now.h"
#include "explain/notation.h"
#include "game/positions.h"

namespace ttt::explain {

Policy policyAgainstTeacher(SubjectPool& pool, const CellTables& tables) {
    const std::vector<Board> met = positionsMetAgainstTeacher(testOpenings());
    Policy policy{.positions = met.size(), .lostDraws = {}};
    for (const Board& position : met) {
        const Choice choice = choiceOn(position, pool, tables);
        if (choice.takenCell().outcome != OutcomeLoss) {
            continue;
        }
        LostDraw lost{.position = position, .taken = choice.taken, .keeping = {}};
        for (const CellView& cell : choice.cells) {
            if (cell.outcome != OutcomeLoss) {
                lost.keeping.push_back(cell.cell);
            }
        }
        // If every cell loses, the position was lost before the move and nothing was thrown away.
        if (!lost.keeping.empty()) {
            policy.lostDraws.push_back(std::move(lost));
        }
    }
    // A position with 2 marks goes before one with 4; equal counts fall back to the text.
    std::stable_sort(
        policy.lostDraws.begin(), policy.lostDraws.end(), [](const LostDraw& a, const LostDraw& b) {
            const int marksA = CellCount - marksOf(a.position, MarkEmpty);
            const int marksB = CellCount - marksOf(b.position, MarkEmpty);
            return marksA != marksB ? marksA < marksB
                                    : positionText(a.position) < positionText(b.position);
        });
    return policy;
}

}  // namespace ttt::explain
