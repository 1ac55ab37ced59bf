/*
 * Turns the learner's greedy move on a board into data that can be explained: the greedy move
 * scores the empty cells from the pool's values, and each score is kept beside the outcome of that
 * move under perfect play.
 */
#include "explain/choice.h"

#include <algorithm>
#include <cassert>

#include "learning/greedy_move.h"
#include "subjects/encoding.h"

namespace ttt::explain {

const CellView& Choice::takenCell() const {
    const auto found = std::find_if(cells.begin(), cells.end(),
                                    [&](const CellView& view) { return view.cell == taken; });
    assert(found != cells.end());
    return *found;
}

std::pair<float, float> Choice::scoreRange() const {
    // Needs at least one cell, since both iterators are dereferenced.
    const auto [lowest, highest] =
        std::minmax_element(cells.begin(), cells.end(),
                            [](const CellView& a, const CellView& b) { return a.score < b.score; });
    return {lowest->score, highest->score};
}

Choice choiceOn(const Board& board, SubjectPool& pool, const CellTables& tables) {
    // Has to come first: greedyChoice scores from pool.values(), which would otherwise still
    // describe whatever board was encoded before.
    encodeBoard(board, pool);
    const GreedyChoice greedy = greedyChoice(board, tables, pool.values());
    Choice choice{.taken = greedy.chosen, .cells = {}};
    for (const GreedyCandidate& candidate : greedy.scored()) {
        choice.cells.push_back(
            CellView{.cell = candidate.cell,
                     .score = candidate.score,
                     .outcome = perfectOutcome(board, toBoard(candidate.cell), MarkLearner)});
    }
    return choice;
}

}  // namespace ttt::explain
