/*
 * Checks what the explanations say of a trained learner by working each claim out again in a
 * plainer way: the cell taken, the records behind its score, the runner-up, the truth counts and
 * the draws lost. Most tests share one learner, trained at first use. They encode positions into
 * its pool as they go, so values read from the pool belong to the position last encoded, and a
 * test must choose or encode before it reads them.
 */
#include "explain/explanation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver/moves.h"
#include "explain/notation.h"
#include "game/positions.h"
#include "learning/cell_table.h"
#include "learning/greedy_move.h"
#include "subjects/encoding.h"
#include "support/fixtures.h"

namespace ttt::explain {
namespace {

// One trained learner, shared by the tests that only read it.
Learner& trained() {
    // The static is built on the first call and kept, so the training is paid for once. The
    // reference is not const because tests set the learner's board, clear its traces and encode
    // positions into its pool.
    static const std::unique_ptr<Learner> learner = trainedLearner(1767225600, 10);
    return *learner;
}

// Returns the lowest cell whose mark differs. A move changes one cell, so that is the cell played.
// Equal boards give -1, which matches no cell, so a move that left the board alone fails the
// comparison.
int changedCell(const Board& before, const Board& after) {
    for (int k = 0; k < CellCount; ++k) {
        if (before[k] != after[k]) {
            return k;
        }
    }
    return -1;
}

TEST(Explanation, TheTrainedLearnerIsTheRunsLearnerAtItsPrompt) {
    const Learner& learner = trained();
    EXPECT_TRUE(learner.finished);
    EXPECT_EQ(learner.testBlocksDone, 10);
    // Ten blocks and 100 games in all make ten test games a block.
    EXPECT_EQ(learner.totalTestGames, 100);
}

TEST(Explanation, TheCellTakenIsTheGreedyMovesOnEveryPositionTheLearnerFaces) {
    Learner& learner = trained();
    const std::vector<Board> faced = positionsLearnerFaces();
    for (const Board& position : faced) {
        const Choice choice = choiceOn(position, learner.pool, learner.cellTables);
        // greedyMove plays on the learner's own board, so the position is put there first and the
        // move is read back as the difference. Clearing the traces keeps one position's move from
        // carrying over to the next.
        learner.board = position;
        clearTraces(learner.cellTables);
        greedyMove(learner);
        ASSERT_EQ(toBoard(choice.taken).index, changedCell(position, learner.board));
        ASSERT_EQ(choice.cells.size(),
                  static_cast<std::size_t>(support::countMarks(position, MarkEmpty)));
        for (const CellView& cell : choice.cells) {
            ASSERT_EQ(cell.outcome, outcomeOfMove(position, toBoard(cell.cell)));
        }
    }
    // The learner outlives this test, so the traces of the last move are cleared for whichever
    // test runs next.
    clearTraces(learner.cellTables);
}

// The high and the low of a cell by a plain scan in pool order: the subject of the first
// record of the highest and of the lowest mean that the subjects' values select.
struct Extreme {
    std::size_t index;
    float mean;
};

// The starts of -2 and 2 give way to the first mean between them. Both comparisons are strict, so
// the earliest subject wins a tie: means 0.1, 0.4, 0.4 give a high at index 1 and a low at index
// 0.
std::pair<Extreme, Extreme> plainExtremes(const CellTable& table, const SubjectPool& pool) {
    Extreme high{0, -2.0f};
    Extreme low{0, 2.0f};
    for (std::size_t j = 0; j < table.size; ++j) {
        // Records are stored by slot, but ties go by pool index, so j is what is kept and the slot
        // serves only for the lookup.
        const std::size_t slot = pool.slotOf(j);
        const float mean = pool.value(j) ? table.meanTrue[slot] : table.meanFalse[slot];
        if (mean > high.mean) {
            high = {j, mean};
        }
        if (mean < low.mean) {
            low = {j, mean};
        }
    }
    return {high, low};
}

TEST(Explanation, TheRecordsShownAreThoseThatGaveTheHighAndTheLow) {
    Learner& learner = trained();
    for (const Board& position : {EmptyBoard, support::boardFromRows("...", ".C.", "..."),
                                  support::boardFromRows("CA.", ".C.", "..A")}) {
        // This has to come before the scans below: they read pool.value, and nothing else in the
        // loop encodes the position.
        const Choice choice = choiceOn(position, learner.pool, learner.cellTables);
        const SubjectPool& pool = learner.pool;
        for (const CellView& cell : choice.cells) {
            const CellTable& table = *learner.cellTables[cell.cell.index];
            const auto [high, low] = plainExtremes(table, pool);
            const std::vector<RecordRead> highest = highestRecords(table, pool, 3);
            const std::vector<RecordRead> lowest = lowestRecords(table, pool, 3);
            ASSERT_EQ(highest.size(), 3u);
            EXPECT_EQ(highest[0].subject, high.index);
            EXPECT_EQ(highest[0].mean, high.mean);
            EXPECT_EQ(lowest[0].subject, low.index);
            EXPECT_EQ(lowest[0].mean, low.mean);
            // Compared exactly, since the score is the sum of these same two floats: a high of 0.5
            // and a low of -0.25 make 0.25.
            EXPECT_EQ(highest[0].mean + lowest[0].mean, cell.score) << "the score they make";
            // Neighbours must be in strict order, by mean and then by lower subject, so no record
            // can appear twice in a list.
            for (std::size_t i = 1; i < highest.size(); ++i) {
                EXPECT_TRUE(highest[i - 1].mean > highest[i].mean ||
                            (highest[i - 1].mean == highest[i].mean &&
                             highest[i - 1].subject < highest[i].subject));
                EXPECT_TRUE(lowest[i - 1].mean < lowest[i].mean ||
                            (lowest[i - 1].mean == lowest[i].mean &&
                             lowest[i - 1].subject < lowest[i].subject));
            }
            const RecordRead& first = highest[0];
            EXPECT_EQ(first.value, pool.value(first.subject));
            const std::size_t slot = pool.slotOf(first.subject);
            // A record's count stands one above its games: a count of 5 means 4 games.
            const float count = first.value ? table.countTrue[slot] : table.countFalse(slot);
            EXPECT_EQ(first.games + 1.0f, count) << "the games behind the mean";
        }
    }
}

// On every position the learner faces, the runner-up is the best of the other cells (the
// first in table order among equal scores), and the margin splits into the highs' part and
// the lows' part of records that make each cell's score.
TEST(Explanation, TheDecisionSetsTheCellTakenAgainstTheBestOfTheOthers) {
    Learner& learner = trained();
    for (const Board& position : positionsLearnerFaces()) {
        const Choice choice = choiceOn(position, learner.pool, learner.cellTables);
        const Decision decision = decisionOf(choice, learner.cellTables, learner.pool);
        ASSERT_EQ(decision.taken.cell, choice.taken);
        // With a single empty cell there is nothing to compare against, so no runner-up is
        // expected.
        ASSERT_EQ(decision.runnerUp.has_value(), choice.cells.size() > 1);
        if (!decision.runnerUp) {
            continue;
        }
        std::optional<CellView> best;
        for (const CellView& cell : choice.cells) {
            // An unset best accepts the first other cell whatever its score; after that only a
            // strictly higher score replaces it, which keeps the first in table order on a tie.
            if (cell.cell != choice.taken && (!best || cell.score > best->score)) {
                best = cell;
            }
        }
        ASSERT_EQ(decision.runnerUp->cell, best->cell) << positionText(position);
        ASSERT_GE(decision.margin(), 0.0);
        ASSERT_EQ(decision.takenHigh.mean + decision.takenLow.mean, decision.taken.score);
        ASSERT_EQ(decision.runnerUpHigh.mean + decision.runnerUpLow.mean, best->score);
        // A tolerance is needed here because the split adds the same means in another order than
        // the margin does, and rounding may differ. Highs of 0.5 and 0.3 with lows of -0.1 and
        // -0.2 give 0.2 + 0.1, against 0.4 - 0.1.
        ASSERT_NEAR(decision.highsPart() + decision.lowsPart(), decision.margin(), 1e-6);
    }
}

TEST(Explanation, TruthCountsCountThePositionsWhereEachSubjectHolds) {
    SubjectPool pool = support::smallPool({makeCompositeSubject(OpNot, 4, 4)});  // not b2=.
    const std::vector<Board> positions = {EmptyBoard, support::boardFromRows("...", ".C.", "..."),
                                          support::boardFromRows("A..", ".C.", "...")};
    const std::vector<std::uint32_t> counts = truthCounts(pool, positions);
    EXPECT_EQ(counts[baseSubjectIndex(MarkEmpty, TableCell(4))], 1u) << "b2 is empty on one";
    EXPECT_EQ(counts[baseSubjectIndex(MarkTeacher, TableCell(4))], 2u);
    EXPECT_EQ(counts[baseSubjectIndex(MarkEmpty, TableCell(0))], 2u) << "a1 is empty on two";
    // The 27 base subjects, three marks by nine cells, fill indices 0 to 26, so the composite is
    // 27. It negates the first count above: 3 positions less 1 leaves 2.
    EXPECT_EQ(counts[27], 2u);
}

TEST(Explanation, ThePolicyListsTheDrawsThrownAwayFewestMarksFirst) {
    Learner& learner = trained();
    const Policy policy = policyAgainstTeacher(learner.pool, learner.cellTables);
    const std::vector<Board> openings = testOpenings();
    const std::vector<Board> met = positionsMetAgainstTeacher(openings);
    EXPECT_EQ(policy.positions, met.size());
    std::size_t lost = 0;
    for (const Board& position : met) {
        // The greedy choice reads the pool's values, so the position must be encoded first.
        encodeBoard(position, learner.pool);
        const BoardCell taken =
            toBoard(chooseGreedyCell(position, learner.cellTables, learner.pool.values()));
        // Becomes true once some move of the learner's does not lose; a winning move counts as
        // well as a drawing one.
        bool drawKept = false;
        support::forEachChild(position, MarkLearner, [&](const Board&, int cell) {
            drawKept = drawKept || outcomeOfMove(position, BoardCell(cell)) != OutcomeLoss;
        });
        // Adds 1 only where a move that does not lose was there and the learner's choice loses.
        // Positions already lost whatever is played add nothing.
        lost += drawKept && outcomeOfMove(position, taken) == OutcomeLoss;
    }
    EXPECT_EQ(policy.lostDraws.size(), lost);
    for (std::size_t i = 1; i < policy.lostDraws.size(); ++i) {
        // Marks on the board are nine less the empty cells. Equal numbers may follow each other,
        // so the check is not strict.
        const int marksBefore =
            9 - support::countMarks(policy.lostDraws[i - 1].position, MarkEmpty);
        const int marks = 9 - support::countMarks(policy.lostDraws[i].position, MarkEmpty);
        EXPECT_LE(marksBefore, marks);
    }
    for (const LostDraw& draw : policy.lostDraws) {
        EXPECT_EQ(outcomeOfMove(draw.position, toBoard(draw.taken)), OutcomeLoss);
        for (const TableCell cell : draw.keeping) {
            EXPECT_NE(outcomeOfMove(draw.position, toBoard(cell)), OutcomeLoss);
        }
    }
}

}  // namespace
}  // namespace ttt::explain
