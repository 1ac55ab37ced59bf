/*
 * Checks which records the explanation shows for a cell's score, and how often each subject holds
 * over a set of positions. A plain scan finds the highest and the lowest mean by itself, and the
 * lists of records have to begin with those two, whose sum is the score. The scan and the lists
 * read the subject values held in the pool, so both depend on the position encoded there last.
 */
#include "explain/records.h"

#include <gtest/gtest.h>

#include "driver/training.h"
#include "explain/choice.h"
#include "support/fixtures.h"

namespace ttt::explain {
namespace {

// The high and the low of a cell by a plain scan in pool order: the subject of the first
// record of the highest and of the lowest mean that the subjects' values select.
struct Extreme {
    std::size_t index;
    float mean;
};

std::pair<Extreme, Extreme> plainExtremes(const CellTable& table, const SubjectPool& pool) {
    // The starts have to lie outside the range of the means, so that the first record replaces
    // both. For the same reason the two comparisons below are separate: one record can be the high
    // and the low.
    Extreme high{0, -2.0f};
    Extreme low{0, 2.0f};
    for (std::size_t j = 0; j < table.size; ++j) {
        // The means are stored by slot while the scan runs in pool order, and it is the pool index
        // that is kept. The strict comparisons keep the first of equal means: 0.5, 0.5, -0.1 gives
        // index 0 as the high and 2 as the low.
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

TEST(Records, TheRecordsShownAreThoseThatGaveTheHighAndTheLow) {
    const std::unique_ptr<Learner> trained = trainedLearner(1767225600, 10);
    Learner& learner = *trained;
    for (const Board& position : {EmptyBoard, support::boardFromRows("...", ".C.", "..."),
                                  support::boardFromRows("CA.", ".C.", "..A")}) {
        // This call has to come before the scans: nothing else in the loop sets the pool's values
        // for the position.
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
            // Exact equality holds because the same two floats are added: a high of 0.75 and a low
            // of -0.25 make 0.5.
            EXPECT_EQ(highest[0].mean + lowest[0].mean, cell.score) << "the score they make";
            for (std::size_t i = 1; i < highest.size(); ++i) {
                // Equal means stand in order of their subject index, which agrees with the scan's
                // choice of the first.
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
            // A subject's value picks the side of the record to read. The table's count runs one
            // ahead of the games, so 12 games stand as a count of 13.
            const float count = first.value ? table.countTrue[slot] : table.countFalse(slot);
            EXPECT_EQ(first.games + 1.0f, count) << "the games behind the mean";
        }
    }
}

TEST(Records, TruthCountsCountThePositionsWhereEachSubjectHolds) {
    SubjectPool pool = support::smallPool({makeCompositeSubject(OpNot, 4, 4)});  // not b2=.
    const std::vector<Board> positions = {EmptyBoard, support::boardFromRows("...", ".C.", "..."),
                                          support::boardFromRows("A..", ".C.", "...")};
    const std::vector<std::uint32_t> counts = truthCounts(pool, positions);
    EXPECT_EQ(counts[baseSubjectIndex(MarkEmpty, TableCell(4))], 1u) << "b2 is empty on one";
    EXPECT_EQ(counts[baseSubjectIndex(MarkTeacher, TableCell(4))], 2u);
    EXPECT_EQ(counts[baseSubjectIndex(MarkEmpty, TableCell(0))], 2u) << "a1 is empty on two";
    // The base subjects, three marks on nine cells, fill indices 0 to 26, so the composite comes
    // at 27. It holds on the two boards where b2 is taken.
    EXPECT_EQ(counts[27], 2u);
}

}  // namespace
}  // namespace ttt::explain
