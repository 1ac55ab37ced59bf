#pragma once

#include <optional>

#include "explain/choice.h"
#include "explain/records.h"
#include "learning/cell_table.h"
#include "subjects/subject_pool.h"

namespace ttt::explain {

// Why the greedy move takes its cell rather than the runner-up, the best of the others
// (the first of them in table order among equal scores; none when no other cell is empty):
// each one's score, and the records that gave its high and its low. The margin is the
// taken cell's score less the runner-up's: its highs' part and its lows' part.
struct Decision {
    CellView taken;
    RecordRead takenHigh;
    RecordRead takenLow;
    std::optional<CellView> runnerUp;
    RecordRead runnerUpHigh;
    RecordRead runnerUpLow;
    double margin() const { return static_cast<double>(taken.score) - runnerUp->score; }
    double highsPart() const { return static_cast<double>(takenHigh.mean) - runnerUpHigh.mean; }
    double lowsPart() const { return static_cast<double>(takenLow.mean) - runnerUpLow.mean; }
    // Whether the highs' part is the larger, or as large: the part that the cells' best
    // evidence gives, which is named first.
    bool highsDecide() const { return highsPart() >= lowsPart(); }
};

// The decision of `choice`, made on the values that the pool holds for its position.
Decision decisionOf(const Choice& choice, const CellTables& tables, const SubjectPool& pool);

}  // namespace ttt::explain
