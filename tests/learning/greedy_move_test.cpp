#include "learning/greedy_move.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::smallTables;

// Gives a record the same mean whichever value its subject has.
void setMeans(CellTables& tables, int table, std::size_t record, float mean) {
    tables[table]->meanTrue[record] = mean;
    tables[table]->meanFalse[record] = mean;
}

// Gives the first records of a table these means, whichever value their subjects have.
void setMeans(CellTables& tables, int table, const std::vector<float>& means) {
    for (std::size_t j = 0; j < means.size(); ++j) {
        setMeans(tables, table, j, means[j]);
    }
}

// A board on which only the cells of the given table indices are empty.
Board onlyEmpty(std::initializer_list<int> tableIndices) {
    Board board;
    board.fill(MarkTeacher);
    for (const int t : tableIndices) {
        board[static_cast<std::size_t>(toBoard(TableCell(t)).index)] = MarkEmpty;
    }
    return board;
}

TEST(GreedyChoice, TakesTheBestHighPlusLowWithTiesToTheLowerIndex) {
    struct Case {
        const char* what;
        Board board;
        void (*prepare)(CellTables&);
        int chosen;
    };
    const Case cases[] = {
        {"fresh statistics, empty board", EmptyBoard, [](CellTables&) {}, 0},
        {"fresh statistics, teacher in the centre", boardFromRows("...", ".C.", "..."),
         [](CellTables&) {}, 0},
        {"0.6 + -0.5 loses to 0.2 + 0.0", EmptyBoard,
         [](CellTables& t) {
             setMeans(t, 2, {0.6f, -0.5f});
             setMeans(t, 5, {0.2f});
         },
         5},
        {"equal high and low keep the lower index", EmptyBoard,
         [](CellTables& t) {
             setMeans(t, 3, {0.5f, 0.25f});
             setMeans(t, 6, {0.25f, 0.5f});
         },
         3},
        {"an occupied cell is never a candidate", boardFromRows("C..", "...", "..."),
         [](CellTables& t) { setMeans(t, 0, {0.9f}); }, 1},
        {"a single empty cell is taken whatever it scores", boardFromRows("CAC", "ACA", "C.A"),
         [](CellTables& t) {
             setMeans(t, 7, {-0.9f, -0.9f, -0.9f, -0.9f});
         },
         7},
        // Wrong starting extremes would show here: with high starting at 0, cell 0 would
        // score -0.5 and win; with low starting at 0, cell 1 would.
        {"all means negative: the high is negative too", onlyEmpty({0, 1}),
         [](CellTables& t) {
             setMeans(t, 0, {-0.5f, -0.5f, -0.5f, -0.5f});
             setMeans(t, 1, {0.1f, -0.8f, -0.8f, -0.8f});
         },
         1},
        {"all means positive: the low is positive too", onlyEmpty({0, 1}),
         [](CellTables& t) {
             setMeans(t, 0, {0.5f, 0.5f, 0.5f, 0.5f});
             setMeans(t, 1, {0.8f, -0.1f, -0.1f, -0.1f});
         },
         0},
    };
    const std::vector<std::uint8_t> values(4, 1);
    for (const Case& c : cases) {
        CellTables tables = smallTables(4);
        c.prepare(tables);
        EXPECT_EQ(chooseGreedyCell(c.board, tables, values), TableCell(c.chosen)) << c.what;
    }
}

TEST(GreedyChoice, ReadsOnlyTheMeanOfTheSubjectsCurrentValue) {
    CellTables tables = smallTables(2);
    const std::vector<std::uint8_t> values = {1, 0};
    tables[0]->meanFalse[0] = 0.9f;  // never read: subject 0 is true
    tables[1]->meanTrue[1] = 0.9f;   // never read: subject 1 is false
    tables[2]->meanTrue[0] = 0.5f;
    tables[3]->meanFalse[1] = 0.4f;
    EXPECT_EQ(chooseGreedyCell(EmptyBoard, tables, values), TableCell(2));
}

// Wherever the record that decides a candidate's high or low stands, within a vector step
// or among the last records of a table whose size is no multiple of a step, it decides.
// Cell 1 always scores 0.5; cell 0 beats it only if its one high record is seen, and loses
// to it only if its one low record is seen.
TEST(GreedyChoice, TheDecidingRecordCountsAtEveryPositionOfEveryTableSize) {
    CellTables tables = smallTables(0);
    const Board board = onlyEmpty({0, 1});
    const std::vector<std::uint8_t> values(70, 1);
    for (std::size_t size = 1; size <= values.size(); ++size) {
        for (auto& table : tables) {
            table->size = size;
        }
        for (std::size_t decider = 0; decider < size; ++decider) {
            for (std::size_t j = 0; j < size; ++j) {
                setMeans(tables, 0, j, j == decider ? 0.9f : 0.0f);
                setMeans(tables, 1, j, j == 0 ? 0.5f : 0.0f);
            }
            ASSERT_EQ(chooseGreedyCell(board, tables, values), TableCell(0))
                << "high at " << decider << " of " << size;
            for (std::size_t j = 0; j < size; ++j) {
                setMeans(tables, 0, j, j == decider ? -0.9f : 0.3f);
            }
            ASSERT_EQ(chooseGreedyCell(board, tables, values), TableCell(1))
                << "low at " << decider << " of " << size;
        }
    }
}

// A candidate's score as the rule states it: the highest plus the lowest mean that the
// records give, one record after the other.
float plainScore(const CellTable& table, const std::vector<std::uint8_t>& values) {
    float high = -2.0f;
    float low = 2.0f;
    for (std::size_t j = 0; j < table.size; ++j) {
        const float mean = values[j] != 0 ? table.meanTrue[j] : table.meanFalse[j];
        high = mean > high ? mean : high;
        low = mean < low ? mean : low;
    }
    return high + low;
}

// Tables of many sizes with means as learning leaves them (sums over counts, many equal),
// scored by the scan the processor runs and by the plain rule.
TEST(GreedyChoice, TheVectorScanScoresAsThePlainScanDoes) {
    support::onBothPaths([](const char* path) {
        std::mt19937 engine(11);
        CellTables tables = smallTables(0);
        CellTable& table = *tables[0];
        std::vector<std::uint8_t> values(300);
        for (int round = 0; round < 200; ++round) {
            table.size = engine() % values.size() + 1;
            for (std::size_t j = 0; j < table.size; ++j) {
                const auto games = static_cast<float>(engine() % 6);
                table.meanTrue[j] = static_cast<float>(static_cast<int>(engine() % 13) - 6) / 7.0f;
                table.meanFalse[j] = (games - 2.5f) / (games + 1.0f);
                values[j] = engine() % 2;
            }
            ASSERT_EQ(cellScore(table, values), plainScore(table, values))
                << path << ", round " << round;
            // The same values one bit each, as an encoded position's row holds them; the
            // bits beyond the table's records are set, and must not count.
            std::vector<std::uint64_t> row(values.size() / 64 + 1, ~std::uint64_t{0});
            for (std::size_t j = 0; j < table.size; ++j) {
                row[j / 64] &= ~(std::uint64_t{values[j] == 0} << (j % 64));
            }
            ASSERT_EQ(cellScore(table, std::span<const std::uint64_t>(row)),
                      plainScore(table, values))
                << path << ", round " << round << ", by bits";
        }
    });
}

}  // namespace
}  // namespace ttt
