#include "learning/greedy_move.h"

#include <gtest/gtest.h>

#include "driver/learner.h"
#include "subjects/subject_pool.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::QuietLearner;
using support::tracedFromValues;
using support::untraced;

// Gives a record the same mean whichever value its subject has.
void setMeans(Learner& learner, int table, int record, float mean) {
    learner.cellTables[table]->meanTrue[record] = mean;
    learner.cellTables[table]->meanFalse[record] = mean;
}

// The table index of the learner's new mark.
int takenTable(const Board& before, const Board& after) {
    for (int t = 0; t < CellCount; ++t) {
        const int k = transposeCell(t);
        if (before[k] != after[k]) {
            return t;
        }
    }
    return -1;
}

TEST(GreedyMove, ChoosesTheBestHighPlusLowWithTiesToTheLowerIndex) {
    struct Case {
        const char* what;
        Board board;
        void (*prepare)(Learner&);
        int chosen;
    };
    const Case cases[] = {
        {"fresh statistics, empty board", EmptyBoard, [](Learner&) {}, 0},
        {"fresh statistics, teacher in the centre", boardFromRows("...", ".C.", "..."),
         [](Learner&) {}, 0},
        {"0.6 + -0.5 loses to 0.2 + 0.0", EmptyBoard,
         [](Learner& l) {
             setMeans(l, 2, 30, 0.6f);
             setMeans(l, 2, 31, -0.5f);
             setMeans(l, 5, 40, 0.2f);
         },
         5},
        {"equal high and low keep the lower index", EmptyBoard,
         [](Learner& l) {
             for (const int t : {3, 6}) {
                 setMeans(l, t, 50, 0.5f);
                 setMeans(l, t, 60, 0.25f);
             }
         },
         3},
        {"an occupied cell is never a candidate", boardFromRows("C..", "...", "..."),
         [](Learner& l) { setMeans(l, 0, 50, 0.9f); }, 1},
        {"a single empty cell is taken whatever it scores", boardFromRows("CAC", "ACA", "C.A"),
         [](Learner& l) {
             for (int record = 0; record < 100; ++record) {
                 setMeans(l, 7, record, -0.9f);
             }
         },
         7},
    };
    for (const Case& c : cases) {
        QuietLearner quiet;
        quiet.learner.board = c.board;
        c.prepare(quiet.learner);
        greedyMove(quiet.learner);
        EXPECT_EQ(takenTable(c.board, quiet.learner.board), c.chosen) << c.what;
        EXPECT_EQ(quiet.learner.board[transposeCell(c.chosen)], MarkLearner) << c.what;
    }
}

TEST(GreedyMove, ReadsOnlyTheMeanOfTheSubjectsCurrentValue) {
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    // On the empty board every BaseEmpty subject is true and every BaseTeacher false.
    learner.cellTables[0]->meanFalse[BaseEmpty] = 0.9f;   // never read
    learner.cellTables[1]->meanTrue[BaseTeacher] = 0.9f;  // never read
    learner.cellTables[2]->meanTrue[BaseEmpty + 2] = 0.5f;
    learner.cellTables[3]->meanFalse[BaseTeacher + 3] = 0.4f;
    greedyMove(learner);
    EXPECT_EQ(takenTable(EmptyBoard, learner.board), 2);
}

TEST(GreedyMove, TracesOnlyTheChosenTableFromTheBoardItFaced) {
    QuietLearner quiet;
    Learner& learner = quiet.learner;
    learner.board = boardFromRows("C..", "...", "...");
    greedyMove(learner);  // fresh statistics: table 1, the first empty cell
    for (int t = 0; t < CellCount; ++t) {
        const CellTable& table = *learner.cellTables[t];
        EXPECT_TRUE(t == 1 ? tracedFromValues(table) : untraced(table)) << "table " << t;
    }
    const CellTable& taken = *learner.cellTables[1];
    EXPECT_EQ(taken.trace[baseSubjectIndex(MarkEmpty, 1)], 1.0f);
    EXPECT_EQ(taken.trace[baseSubjectIndex(MarkLearner, 1)], -1.0f);
    EXPECT_EQ(quiet.out.str(), "") << "no display flag is set";
}

}  // namespace
}  // namespace ttt
