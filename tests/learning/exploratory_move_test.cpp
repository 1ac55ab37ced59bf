#include "learning/exploratory_move.h"

#include <gtest/gtest.h>

#include "subjects/subject_pool.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::QuietLearner;
using support::ScriptedRandom;
using support::tracedFromValues;
using support::untraced;

TEST(ExploratoryMove, DrawsPickColumnThenRowAndTraceTheTransposedTable) {
    struct Case {
        const char* what;
        Board board;
        std::vector<std::uint32_t> draws;
        int boardIndex;
        int tableIndex;
        std::size_t drawsUsed;
    };
    const Case cases[] = {
        {"7, 5: bottom middle", EmptyBoard, {7, 5}, 5, 7, 2},
        {"0, 1: left middle", EmptyBoard, {0, 1}, 1, 3, 2},
        {"an occupied cell costs both draws",
         boardFromRows("...", "C..", "..."),
         {0, 1, 7, 5},
         5,
         7,
         4},
        {"the single empty cell is found",
         boardFromRows("CAC", "ACA", "C.A"),
         {0, 0, 2, 2, 3, 2, 4, 5},
         5,
         7,
         8},
    };
    for (const Case& c : cases) {
        QuietLearner quiet;
        Learner& learner = quiet.learner;
        learner.board = c.board;
        ScriptedRandom random(c.draws);
        exploratoryMove(learner, random);

        Board expected = c.board;
        expected[c.boardIndex] = MarkLearner;
        EXPECT_EQ(learner.board, expected) << c.what;
        EXPECT_EQ(random.used(), c.drawsUsed) << c.what;
        for (int t = 0; t < CellCount; ++t) {
            EXPECT_TRUE(t == c.tableIndex ? tracedFromValues(*learner.cellTables[t])
                                          : untraced(*learner.cellTables[t]))
                << c.what << ", table " << t;
        }
        // The encoding describes the board before the mark went in.
        EXPECT_TRUE(learner.pool[baseSubjectIndex(MarkEmpty, c.tableIndex)].value) << c.what;
        EXPECT_EQ(
            learner.cellTables[c.tableIndex]->trace[baseSubjectIndex(MarkEmpty, c.tableIndex)],
            1.0f)
            << c.what;
    }
}

TEST(ExploratoryMove, DrawsTheBoardOnlyUnderTheDisplayCondition) {
    QuietLearner quiet;
    ScriptedRandom hidden({0, 0});
    exploratoryMove(quiet.learner, hidden);
    EXPECT_EQ(quiet.out.str(), "");

    quiet.learner.testMode = true;
    ScriptedRandom shown({1, 1});
    exploratoryMove(quiet.learner, shown);
    EXPECT_NE(quiet.out.str(), "") << "testMode alone shows the board";
}

}  // namespace
}  // namespace ttt
