#include "learning/greedy_shortlist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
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

// Holds the shortlist to the greedy move's cell on every position that `learner` can face.
void expectTheGreedyMovesCells(const GreedyShortlist& shortlist, Learner& learner,
                               const std::string& what) {
    for (const Board& position : positionsLearnerFaces()) {
        encodeBoard(position, learner.pool);
        const std::vector<std::uint8_t> bytes(learner.pool.values().begin(),
                                              learner.pool.values().end());
        Values values{bytes};
        ASSERT_EQ(shortlist.choose(position, values),
                  chooseGreedyCell(position, learner.cellTables, learner.pool.values()))
            << what;
    }
}

// The shortlist takes the greedy move's cell on every position that trained learners can
// face, whether its lists settle a score or a scan must, and in pools small enough for every
// record to stand on the lists or a few records more.
TEST(GreedyShortlist, TakesTheGreedyMovesCellOnEveryPosition) {
    struct Case {
        std::time_t second;
        std::int32_t blocks;
        int attempts;
    };
    for (const Case c :
         {Case{1767225600, 10, GenerationAttempts}, Case{1767225702, 3, GenerationAttempts},
          Case{1767225600, 3, 1}, Case{1767225601, 3, 12}}) {
        const std::time_t second = c.second;
        Learner learner(support::fixedClock(second), nullptr, {.attempts = c.attempts});
        trainUntilFinished(learner, c.blocks);
        support::onBothPaths([&](const char* path) {
            expectTheGreedyMovesCells(GreedyShortlist(learner.cellTables), learner,
                                      std::to_string(second) + ", " + path);
        });
    }
}

// A shortlist that starts from the lists of another makes the same choices: from the same
// learner's a few blocks before, from its own tables, and from a learner of a larger pool,
// whose records beyond the tables' are left out.
TEST(GreedyShortlist, ChoosesTheSameFromTheSeedsOfAnotherShortlist) {
    Learner learner(support::fixedClock(1767225610));
    trainUntilFinished(learner, 4);
    const CellTables earlier = copyOfCellTables(learner.cellTables);
    trainUntilFinished(learner, 7);
    Learner small(support::fixedClock(1767225611), nullptr, {.attempts = 40});
    trainUntilFinished(small, 3);
    struct Case {
        const char* what;
        Learner& judged;
        const CellTables& seededBy;
    };
    for (const Case& c : {Case{"seeds of 3 blocks before", learner, earlier},
                          Case{"seeds of the same tables", learner, learner.cellTables},
                          Case{"seeds of a larger pool", small, learner.cellTables}}) {
        support::onBothPaths([&](const char* path) {
            const GreedyShortlist seeding(c.seededBy);
            expectTheGreedyMovesCells(GreedyShortlist(c.judged.cellTables, &seeding.seeds()),
                                      c.judged, std::string(c.what) + ", " + path);
        });
    }
}

// Tables small enough for every record to stand on every list, and a few records larger,
// with means drawn at random and often equal, under values drawn at random or all alike but
// one, so that a list often holds no record of its value: the shortlist takes the greedy
// move's cell, its lists complete or not, on both paths.
TEST(GreedyShortlist, TakesTheGreedyMovesCellOnSmallTablesOfRandomMeans) {
    std::mt19937 draws(1767225600);
    const auto mean = [&] { return static_cast<float>(static_cast<int>(draws() % 9) - 4) / 5.0f; };
    for (const std::size_t records :
         {std::size_t{1}, std::size_t{7}, std::size_t{24}, std::size_t{25}, std::size_t{40}}) {
        CellTables tables = support::smallTables(records);
        // In most tables one field lies apart, all below or all above the other's means, so
        // that the record a list leaves out can decide the score.
        for (std::size_t t = 0; t < CellCount; ++t) {
            CellTable& table = *tables[t];
            for (std::size_t j = 0; j < records; ++j) {
                table.meanTrue[j] = mean();
                table.meanFalse[j] = mean();
                float& apart = t % 2 == 0 ? table.meanFalse[j] : table.meanTrue[j];
                apart = t % 4 < 2   ? apart / 10.0f - 0.88f
                        : t % 4 < 3 ? apart / 10.0f + 0.88f
                                    : apart;
            }
        }
        support::onBothPaths([&](const char* path) {
            const GreedyShortlist shortlist(tables);
            for (int trial = 0; trial < 300; ++trial) {
                std::vector<std::uint8_t> bytes(records);
                if (trial % 3 == 0) {
                    std::ranges::generate(bytes,
                                          [&] { return static_cast<std::uint8_t>(draws() % 2); });
                } else {
                    std::ranges::fill(bytes, trial % 3 == 1 ? 0 : 1);
                    bytes[draws() % records] ^= 1;
                }
                Board board = EmptyBoard;
                for (std::size_t k = 0; k + 1 < CellCount; ++k) {
                    board[k] =
                        static_cast<std::uint8_t>(draws() % 3 == 0 ? MarkTeacher : MarkEmpty);
                }
                Values values{bytes};
                ASSERT_EQ(shortlist.choose(board, values), chooseGreedyCell(board, tables, bytes))
                    << records << " records, trial " << trial << ", " << path;
            }
        });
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

// A record far beyond the lists' first fill, in the middle of a step of the vector loops or
// among the records after their last whole step, whose one field is the table's extreme:
// the shortlist lists it, whichever field it is and on either path, and so takes the greedy
// move's cell.
TEST(GreedyShortlist, ListsAnExtremeRecordWhereverItStandsAndWhicheverItsField) {
    struct Case {
        const char* what;
        bool trueField;  // meanTrue, else meanFalse
        float extreme;   // above or below every other mean of the table
    };
    const Case cases[] = {
        {"the highest meanTrue", true, 0.9f},
        {"the highest meanFalse", false, 0.9f},
        {"the lowest meanTrue", true, -0.9f},
        {"the lowest meanFalse", false, -0.9f},
    };
    constexpr std::size_t Records = 1003;  // three after the last whole step, of four or eight
    for (const std::size_t at :
         {std::size_t{777}, std::size_t{999}, std::size_t{130}, std::size_t{1002}}) {
        for (const Case& c : cases) {
            CellTables tables = support::smallTables(Records);
            // b1 scores between a1's score with the extreme and without: 0.4 against 0.9 or 0,
            // and -0.5 against -0.9 or 0.
            const float other = c.extreme > 0 ? 0.2f : -0.25f;
            for (std::size_t j = 0; j < Records; ++j) {
                tables[0]->meanTrue[j] = 0.0f;
                tables[0]->meanFalse[j] = 0.0f;
                tables[1]->meanTrue[j] = other;
                tables[1]->meanFalse[j] = other;
            }
            (c.trueField ? tables[0]->meanTrue : tables[0]->meanFalse)[at] = c.extreme;
            // Every record reads the field of the extreme one, so the extreme decides between
            // a1 and b1: a1 wins by a high of 0.9 and loses by a low of -0.9.
            std::vector<std::uint8_t> bytes(Records, c.trueField ? 1 : 0);
            Values values{bytes};
            const Board board = support::boardFromRows("..C", "CCC", "CCC");
            const TableCell expected = c.extreme > 0 ? TableCell(0) : TableCell(1);
            EXPECT_EQ(chooseGreedyCell(board, tables, bytes), expected) << c.what;
            support::onBothPaths([&](const char* path) {
                EXPECT_EQ(GreedyShortlist(tables).choose(board, values), expected)
                    << c.what << " at record " << at << ", " << path;
            });
        }
    }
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
    // A study's figures alone, as its blocks keep them.
    std::vector<TableCell> cells;
    EXPECT_EQ(LearnerJudge(learner).quality(learner.cellTables, {}, cells), qualityOf(plain));
}

}  // namespace
}  // namespace ttt
