#include "learning/greedy_move.h"

#include "driver/board_view.h"
#include "driver/learner.h"
#include "learning/cell_table.h"
#include "subjects/encoding.h"

namespace ttt {

namespace {

// Means stay strictly within (-1, +1), so these bounds are always beaten by a record.
constexpr float ScoreFloor = -2.0f;
constexpr float ScoreCeiling = 2.0f;

float cellScore(const CellTable& table) {
    float high = ScoreFloor;
    float low = ScoreCeiling;
    for (const SubjectStat& record : table.records) {
        const float mean = record.subject->value ? record.meanTrue : record.meanFalse;
        high = mean > high ? mean : high;
        low = mean < low ? mean : low;
    }
    return high + low;
}

}  // namespace

void greedyMove(Learner& learner) {
    encodeBoard(learner);
    int chosen = -1;
    float best = ScoreFloor;
    for (int t = 0; t < CellCount; ++t) {
        if (learner.board[transposeCell(t)] != MarkEmpty) {
            continue;
        }
        if (chosen < 0) {
            chosen = t;
        }
        // The sum is formed as a 32-bit float, so every platform makes the same choice;
        // only a strictly better score replaces the best, so ties keep the lower index.
        const float score = cellScore(learner.cellTables[t]);
        if (score > best) {
            best = score;
            chosen = t;
        }
    }
    learner.board[transposeCell(chosen)] = MarkLearner;
    recordTrace(learner.cellTables[chosen]);
    drawBoard(learner);
}

}  // namespace ttt
