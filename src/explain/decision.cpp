/*
 * Finds what a choice turned on, by setting the taken cell beside the best of the others and
 * reading the one highest and one lowest record behind each score.
 */
#include "explain/decision.h"

namespace ttt::explain {

// The records are read against the pool's current values, so no other board may be encoded between
// choiceOn and this call.
Decision decisionOf(const Choice& choice, const CellTables& tables, const SubjectPool& pool) {
    const auto high = [&](TableCell cell) {
        return highestRecords(*tables[static_cast<std::size_t>(cell.index)], pool, 1).front();
    };
    const auto low = [&](TableCell cell) {
        return lowestRecords(*tables[static_cast<std::size_t>(cell.index)], pool, 1).front();
    };
    const CellView& taken = choice.takenCell();
    Decision decision{.taken = taken,
                      .takenHigh = high(taken.cell),
                      .takenLow = low(taken.cell),
                      .runnerUp = std::nullopt,
                      .runnerUpHigh = {},
                      .runnerUpLow = {}};
    for (const CellView& cell : choice.cells) {
        // The strict comparison keeps the earlier cell on a tie: with others at 0.2, 0.4 and 0.4,
        // the second is the runner-up.
        if (cell.cell != taken.cell &&
            (!decision.runnerUp || cell.score > decision.runnerUp->score)) {
            decision.runnerUp = cell;
        }
    }
    if (decision.runnerUp) {
        decision.runnerUpHigh = high(decision.runnerUp->cell);
        decision.runnerUpLow = low(decision.runnerUp->cell);
    }
    return decision;
}

}  // namespace ttt::explain
