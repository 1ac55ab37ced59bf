#include "learning/greedy_shortlist.h"

#include <gtest/gtest.h>

#include <vector>

#include "driver/judging.h"
#include "driver/moves.h"
#include "driver/training.h"
#include "game/positions.h"
#include "subjects/encoding.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

// The values of one position as the shortlist asks for them.
struct Values {
    const std::vector<std::uint8_t>& bytes;
    bool operator()(std::size_t j) const { return bytes[j] != 0; }
    std::span<const std::uint8_t> all() const { return bytes; }
};

// The shortlist takes the greedy move's cell on every position that trained learners can
// face, whether its lists settle a score or a scan must.
TEST(GreedyShortlist, TakesTheGreedyMovesCellOnEveryPosition) {
    for (const std::time_t second : {1767225600, 1767225702}) {
        Learner learner(support::fixedClock(second));
        trainUntilFinished(learner, second == 1767225600 ? 10 : 3);
        const GreedyShortlist shortlist(learner.cellTables);
        for (const Board& position : positionsLearnerFaces()) {
            encodeBoard(position, learner.pool);
            const std::vector<std::uint8_t> bytes(learner.pool.values().begin(),
                                                  learner.pool.values().end());
            Values values{bytes};
            ASSERT_EQ(shortlist.choose(position, values),
                      chooseGreedyCell(position, learner.cellTables, learner.pool.values()))
                << second;
        }
    }
}

// Where the listed records all have the other value, the lists cannot settle the high, and
// the table's scan gives it.
TEST(GreedyShortlist, AScanSettlesWhatTheListsCannot) {
    CellTables tables = support::smallTables(200);
    // Cell a1: the 150 highest meanTrue all belong to false subjects, and the one true
    // subject's meanTrue lies below them but above every meanFalse.
    for (std::size_t j = 0; j < 200; ++j) {
        tables[0]->meanTrue[j] = j < 150 ? 0.9f : 0.1f;
        tables[0]->meanFalse[j] = -0.5f;
    }
    tables[0]->meanTrue[199] = 0.5f;
    std::fill_n(tables[1]->meanTrue.get(), tables[1]->capacity, 0.1f);
    std::fill_n(tables[1]->meanFalse.get(), tables[1]->capacity, 0.1f);
    std::vector<std::uint8_t> bytes(200, 0);
    bytes[199] = 1;
    Values values{bytes};
    const Board board = support::boardFromRows("...", "CCC", "CCC");
    const GreedyShortlist shortlist(tables);
    // a1 scores 0.5 - 0.5 and b1 0.1 + 0.1; read at the lists' 0.9, a1 would win.
    EXPECT_EQ(chooseGreedyCell(board, tables, bytes), TableCell(1));
    EXPECT_EQ(shortlist.choose(board, values), TableCell(1));
}

// The judge's figures are those of the learner's greedy move on every position.
TEST(LearnerJudge, JudgesTheGreedyMove) {
    Learner learner(support::fixedClock(1767225619));
    trainUntilFinished(learner, 10);
    const Evaluation fast = LearnerJudge(learner).evaluate();
    const Evaluation plain = evaluatePlayer([&](const Board& position) {
        PlayerMoves moves;
        moves.add(greedyCellOn(learner, position));
        return moves;
    });
    EXPECT_EQ(fast.random.loss, plain.random.loss);
    EXPECT_EQ(fast.reached, plain.reached);
    EXPECT_EQ(fast.missedWins.size(), plain.missedWins.size());
    EXPECT_EQ(fast.thrownDraws.size(), plain.thrownDraws.size());
}

}  // namespace
}  // namespace ttt
