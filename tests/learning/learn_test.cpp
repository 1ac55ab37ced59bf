/*
 * Pins down how a game's reward changes the statistics of cell tables. Each record holds a sum, a
 * count and a mean for its True side and again for its False side, and the trace left by
 * recordTrace picks the side that learns. The tests build small tables, record traces for the
 * cells taken, call learn with the reward and read the triples back. Because learn leaves traces
 * in place, they are cleared between games unless a test wants the same trace learned again. The
 * last test takes learn as the reference for learnGames, which folds several games into one table
 * at once.
 */
#include "learning/learn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

#include "support/fixtures.h"

namespace ttt {
namespace {

using support::recordOf;
using support::smallTables;

// Comparing bits is stricter than comparing floats: 0.0f == -0.0f holds, yet their bits differ, so
// a stray sign change in an untouched record shows up.
std::array<std::uint32_t, 6> bitsOf(const SubjectStat& s) {
    return {std::bit_cast<std::uint32_t>(s.meanTrue),  std::bit_cast<std::uint32_t>(s.sumTrue),
            std::bit_cast<std::uint32_t>(s.countTrue), std::bit_cast<std::uint32_t>(s.meanFalse),
            std::bit_cast<std::uint32_t>(s.sumFalse),  std::bit_cast<std::uint32_t>(s.countFalse)};
}

// A side starts with sum 0, count 1 and mean 0. Reward 1 gives sum 1, count 2, mean 1/2; reward -1
// on the same trace then gives sum 0, count 3, mean 0.
TEST(Learn, WorkedExampleOfOneRecord) {
    CellTables tables = smallTables(2);
    CellTable& table = *tables[4];
    recordTrace(table, std::vector<std::uint8_t>{1, 0});

    learn(tables, 1);
    EXPECT_EQ(table.sumTrue[0], 1.0f);
    EXPECT_EQ(table.countTrue[0], 2.0f);
    EXPECT_EQ(table.meanTrue[0], 0.5f);

    learn(tables, -1);
    EXPECT_EQ(table.sumTrue[0], 0.0f);
    EXPECT_EQ(table.countTrue[0], 3.0f);
    EXPECT_EQ(table.meanTrue[0], 0.0f);

    // Value 0 sends the reward to the False side instead: sum -1, count 2, mean -1/2.
    CellTables fresh = smallTables(1);
    recordTrace(*fresh[0], std::vector<std::uint8_t>{0});
    learn(fresh, -1);
    EXPECT_EQ(fresh[0]->sumFalse(0), -1.0f);
    EXPECT_EQ(fresh[0]->countFalse(0), 2.0f);
    EXPECT_EQ(fresh[0]->meanFalse[0], -0.5f);
    EXPECT_EQ(fresh[0]->meanTrue[0], 0.0f) << "the True triple stays";
    EXPECT_EQ(fresh[0]->countTrue[0], 1.0f);
}

// The games behind each side of a record, and those not lost, read back from its sums and
// counts after a known run of draws and losses on each side.
TEST(Learn, ARecordTellsItsGamesAndThoseNotLost) {
    CellTables tables = smallTables(1);
    CellTable& table = *tables[2];
    // True: 3 draws and 2 losses; false: 1 loss.
    for (const auto& [value, reward] :
         {std::pair{1, 1}, {1, -1}, {1, 1}, {0, -1}, {1, -1}, {1, 1}}) {
        clearTraces(tables);
        recordTrace(table, std::vector<std::uint8_t>{static_cast<std::uint8_t>(value)});
        learn(tables, reward);
    }
    // Counts start at 1, so the games behind a side are its count less one. With n games summing
    // to s, (n + s) / 2 were not lost: True has n = 5 and s = 3 - 2 = 1, giving 3; False has n = 1
    // and s = -1, giving 0.
    EXPECT_EQ(gamesBehind(table, 0, true), 5u);
    EXPECT_EQ(gamesNotLost(table, 0, true), 3u);
    EXPECT_EQ(gamesBehind(table, 0, false), 1u);
    EXPECT_EQ(gamesNotLost(table, 0, false), 0u);
    EXPECT_EQ(gamesBehind(*tables[0], 0, true), 0u) << "a table never taken";
    EXPECT_EQ(gamesNotLost(*tables[0], 0, true), 0u);
}

// Random games' worth of traces and rewards, checked record by record against a copy taken
// before each update: the tables of the cells taken learn one triple per record, and all
// other tables keep every bit.
TEST(Learn, ChangesExactlyOneTripleOfEachTracedRecordAndKeepsMeansInside) {
    support::onBothPaths([](const char* path) {
        SCOPED_TRACE(path);
        constexpr std::size_t Records = 37;
        CellTables tables = smallTables(Records);
        // Seeded inside the callback, so both paths are given the same games.
        std::mt19937 engine(7);
        for (int game = 0; game < 40; ++game) {
            clearTraces(tables);
            std::array<int, CellCount> cells;
            std::iota(cells.begin(), cells.end(), 0);
            std::shuffle(cells.begin(), cells.end(), engine);
            // One to five moves, taken from the front of a shuffled list, so no cell is taken
            // twice in a game.
            for (int move = 0; move < 1 + game % 5; ++move) {
                std::vector<std::uint8_t> values(Records);
                for (auto& value : values) {
                    value = engine() % 2;
                }
                recordTrace(*tables[cells[move]], values);
            }
            // Copied after the traces are recorded and before learn runs, so the copy holds both
            // the old statistics and the traces that decide what may change.
            const CellTables kept = copyOfCellTables(tables);
            const auto before = [&](int t) -> const CellTable& { return *kept[t]; };
            const std::int32_t reward = engine() % 2 ? 1 : -1;
            learn(tables, reward);

            for (int t = 0; t < CellCount; ++t) {
                for (std::size_t j = 0; j < Records; ++j) {
                    const SubjectStat old = recordOf(before(t), j);
                    const SubjectStat now = recordOf(*tables[t], j);
                    const float trace = before(t).trace(j);
                    ASSERT_EQ(tables[t]->trace(j), trace) << "learning consumes no trace";
                    if (trace == 0.0f) {
                        ASSERT_EQ(bitsOf(old), bitsOf(now)) << "table " << t << ", record " << j;
                        continue;
                    }
                    // The sign of the trace names the side that learns; the other side's triple
                    // must stay as it was.
                    const bool isTrue = trace > 0.0f;
                    ASSERT_EQ(isTrue ? now.meanFalse : now.meanTrue,
                              isTrue ? old.meanFalse : old.meanTrue);
                    ASSERT_EQ(isTrue ? now.sumFalse : now.sumTrue,
                              isTrue ? old.sumFalse : old.sumTrue);
                    ASSERT_EQ(isTrue ? now.countFalse : now.countTrue,
                              isTrue ? old.countFalse : old.countTrue);
                    const float sum = isTrue ? now.sumTrue : now.sumFalse;
                    const float count = isTrue ? now.countTrue : now.countFalse;
                    const float mean = isTrue ? now.meanTrue : now.meanFalse;
                    // Exact equality is sound here: sums and counts are whole numbers no larger
                    // than 41, which a float holds without rounding.
                    ASSERT_EQ(sum, (isTrue ? old.sumTrue : old.sumFalse) + reward);
                    ASSERT_EQ(count, (isTrue ? old.countTrue : old.countFalse) + 1.0f);
                    ASSERT_EQ(mean, sum / count);
                    // The count starts at 1, so it stays ahead of the sum's size: three rewards of
                    // 1 give 3/4, never 1.
                    ASSERT_GT(mean, -1.0f);
                    ASSERT_LT(mean, 1.0f);
                }
            }
        }
    });
}

TEST(Learn, LongRunsOfOneOutcomeKeepMeansStrictlyInside) {
    CellTables tables = smallTables(1);
    CellTable& table = *tables[8];
    recordTrace(table, std::vector<std::uint8_t>{1});
    // One recorded trace serves all 500 calls. The mean climbs towards 1 but ends at 500/501.
    for (int game = 0; game < 500; ++game) {
        learn(tables, 1);
        ASSERT_LT(table.meanTrue[0], 1.0f);
    }
    clearTraces(tables);
    recordTrace(table, std::vector<std::uint8_t>{0});
    for (int game = 0; game < 500; ++game) {
        learn(tables, -1);
        ASSERT_GT(table.meanFalse[0], -1.0f);
    }
}

TEST(Learn, RewardZeroKeepsEveryBit) {
    CellTables tables = smallTables(5);
    CellTable& table = *tables[0];
    recordTrace(table, std::vector<std::uint8_t>{1, 0, 1, 1, 0});
    // Moves the statistics off their starting values first: record 0 ends with True sum -1, count
    // 4 and mean -0.25.
    learn(tables, 1);
    learn(tables, -1);
    learn(tables, -1);
    std::vector<SubjectStat> before;
    for (std::size_t j = 0; j < table.size; ++j) {
        before.push_back(recordOf(table, j));
    }
    // The traces are still set, so it is the zero reward alone that must stop the update, the
    // count included.
    learn(tables, 0);
    for (std::size_t j = 0; j < table.size; ++j) {
        EXPECT_EQ(bitsOf(before[j]), bitsOf(recordOf(table, j))) << "record " << j;
    }
}

// Games folded into a table together leave every bit that learning them one by one leaves:
// for tables whose records end part way through a word and after whole steps, statistics
// that have learned before, the training's rewards of either sign (and other rewards, which
// take the games one by one), on both paths.
TEST(Learn, GamesFoldedTogetherLeaveTheBitsOfOneByOne) {
    struct Case {
        std::size_t records;
        std::vector<std::int32_t> rewards;
    };
    // 64 records fill one word exactly, 200 leave 8 in a fourth word, and 7 never fill one. The
    // 130-record case mixes in rewards 0 and 2.
    const Case cases[] = {
        {200, {1, -1, -1, 1, 1, 1, -1, 1, -1, -1, 1, 1, -1, 1}},
        {64, {-1, 1}},
        {7, {1, 1, -1}},
        {1000, {1}},
        {130, {1, 0, -1, 2}},
    };
    std::mt19937 draws(20260101);
    for (const Case& c : cases) {
        CellTables before = smallTables(c.records);
        CellTable& prepared = *before[3];
        for (int game = 0; game < 5; ++game) {
            std::vector<std::uint8_t> values(c.records);
            std::ranges::generate(values, [&] { return static_cast<std::uint8_t>(draws() % 2); });
            clearTraces(before);
            recordTrace(prepared, values);
            learn(before, game % 2 == 0 ? 1 : -1);
        }
        // Both copies made from these tables must start without traces, as the check of x.traced
        // at the end relies on it.
        clearTraces(before);
        std::vector<std::vector<std::uint64_t>> rows;
        for (std::size_t g = 0; g < c.rewards.size(); ++g) {
            std::vector<std::uint64_t> row((c.records + 63) / 64);
            // Whole words are filled, so bits past the last record are random too. With 200
            // records, 56 bits of the fourth word belong to no record and must not affect the
            // result.
            std::ranges::generate(row, [&] { return std::uint64_t{draws()} << 32 | draws(); });
            rows.push_back(std::move(row));
        }
        CellTables oneByOne = copyOfCellTables(before);
        for (std::size_t g = 0; g < rows.size(); ++g) {
            std::vector<std::uint8_t> values(c.records);
            for (std::size_t j = 0; j < c.records; ++j) {
                // Unpacks the bit of record j: record 70 is bit 6 of word 1.
                values[j] = static_cast<std::uint8_t>(rows[g][j / 64] >> (j % 64) & 1u);
            }
            recordTrace(*oneByOne[3], values);
            learn(oneByOne, c.rewards[g]);
            clearTraces(oneByOne);
        }
        std::vector<TableGame> games;
        for (std::size_t g = 0; g < rows.size(); ++g) {
            games.push_back({.values = rows[g], .reward = c.rewards[g]});
        }
        support::onBothPaths([&](const char* path) {
            // A new copy for each path, since learnGames changes the table; the one-by-one result
            // is computed once and shared.
            CellTables together = copyOfCellTables(before);
            learnGames(*together[3], games);
            const CellTable& x = *together[3];
            const CellTable& y = *oneByOne[3];
            // These two totals belong to the whole table, so the record-by-record comparison below
            // would not cover them.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x.sumBoth),
                      std::bit_cast<std::uint32_t>(y.sumBoth));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(x.countBoth),
                      std::bit_cast<std::uint32_t>(y.countBoth));
            EXPECT_FALSE(x.traced) << path;
            for (std::size_t j = 0; j < c.records; ++j) {
                ASSERT_EQ(bitsOf(recordOf(x, j)), bitsOf(recordOf(y, j)))
                    << c.records << " records, record " << j << ", " << path;
            }
        });
    }
}

}  // namespace
}  // namespace ttt
