/*
 * Checks the CSV text of runs from both sides: what csvRows writes, and what RunReader makes of
 * it. Hand-made records are first compared with literal rows, then written to a temporary file
 * under csvHeader and read back run by run. The last test takes the column table itself and puts
 * one out-of-range value at a time into an otherwise good row, expecting a CsvFault. Each test
 * that needs a file makes its own TempDir, so the tests share no state.
 */
#include "study/csv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "study/run_reader.h"
#include "support/fixtures.h"
#include "support/lab_fixtures.h"

namespace ttt::study {
namespace {

using support::handMadeRun;
using support::TempDir;

// The expected rows are spelled out because a round trip cannot catch two columns swapped in the
// table that both writer and reader use.
TEST(Csv, EveryColumnStandsInItsPlace) {
    // The second, 4000000000, is above the signed 32-bit maximum of 2147483647, so a signed
    // conversion on the way would show. The totals run on across blocks: 3 lost of 10 leaves 70,
    // then 4 of 20 leaves 80.
    const RunRecord record{.second = 4000000000,
                           .subjects = 7321,
                           .settings = {},
                           .study = {.first = 3999999000, .runs = 2000, .shards = 8},
                           .blocks = {{.blockLosses = 3,
                                       .totalLosses = 3,
                                       .totalGames = 10,
                                       .percentNotLost = 70,
                                       .cycles = 161},
                                      {.blockLosses = 1,
                                       .totalLosses = 4,
                                       .totalGames = 20,
                                       .percentNotLost = 80,
                                       .cycles = 287}},
                           .quality = {}};
    // Settings left empty are written as perfect,8000,120, and with no quality figures the rows
    // end at the study's columns.
    EXPECT_EQ(csvRows(record),
              "4000000000,7321,1,3,3,10,70,161,perfect,8000,120,3999999000,2000,8\n"
              "4000000000,7321,2,1,4,20,80,287,perfect,8000,120,3999999000,2000,8\n");
    // The settings that the run trained under, the opponent by its name.
    RunRecord variant = record;
    variant.settings = {.opponent = {.randomPercent = 25}, .attempts = 500, .interval = 300};
    EXPECT_EQ(csvRows(variant).substr(0, csvRows(variant).find('\n')),
              "4000000000,7321,1,3,3,10,70,161,mixed:25,500,300,3999999000,2000,8");
    // 100 percent is written as the word random, not as mixed:100.
    variant.settings.opponent.randomPercent = 100;
    EXPECT_NE(csvRows(variant).find(",random,500,300,"), std::string::npos);
    // The quality figures follow, their shares with one decimal, and an empty beaten_in
    // for a learner that no opponent beats.
    RunRecord judged = record;
    // One entry per block, in block order. Shares are held in tenths of a percent, so 369 is
    // written as 36.9, and the three of a block add up to 1000.
    judged.quality = {Quality{.reached = 455,
                              .missedWins = 129,
                              .thrownDraws = 72,
                              .randomWin = 369,
                              .randomDraw = 200,
                              .randomLoss = 431,
                              .beatenIn = 3},
                      Quality{.reached = 546,
                              .missedWins = 0,
                              .thrownDraws = 0,
                              .randomWin = 901,
                              .randomDraw = 99,
                              .randomLoss = 0,
                              .beatenIn = 0}};
    EXPECT_EQ(csvRows(judged),
              "4000000000,7321,1,3,3,10,70,161,perfect,8000,120,3999999000,2000,8,455,129,72,36.9,"
              "20.0,43.1,3\n"
              "4000000000,7321,2,1,4,20,80,287,perfect,8000,120,3999999000,2000,8,546,0,0,90.1,"
              "9.9,0.0,\n");
}

// What is written reads back as it was, run by run, the largest values of every column
// among them: the header and every field are checked against the same table that wrote
// them.
TEST(Csv, RowsWrittenReadBackEqual) {
    // The greatest 32-bit second, with every game of all 1000 blocks lost.
    RunRecord widest = handMadeRun(4294967295, std::vector<std::int32_t>(1000, 10));
    widest.subjects = 8027;
    widest.blocks.back().cycles = 120 * 1000 + 49;
    const std::vector<RunRecord> runs = {
        handMadeRun(0, std::vector<std::int32_t>(1000, 0)),
        handMadeRun(1767225600, std::vector<std::int32_t>(1000, 3)), widest};
    const TempDir dir;
    const std::string path = (dir.path() / "runs.csv").string();
    {
        // The stream closes at the end of this scope, which flushes the rows before the reader
        // opens the file.
        std::ofstream file(path, std::ios::binary);
        file << csvHeader();
        for (const RunRecord& run : runs) {
            file << csvRows(run);
        }
    }
    RunReader reader(path);
    for (const RunRecord& run : runs) {
        const std::optional<RunRecord> read = reader.nextRun({.blocks = 1000, .place = path});
        ASSERT_TRUE(read);
        EXPECT_EQ(read->second, run.second);
        EXPECT_EQ(read->subjects, run.subjects);
        EXPECT_EQ(read->blocks, run.blocks) << "run " << run.second;
    }
    EXPECT_FALSE(reader.nextRun({.blocks = 1000, .place = path}));
    // Three runs of 1000 blocks each; the header is not counted.
    EXPECT_EQ(reader.rows(), 3000u);
}

// Each column refuses a value one past either end of its range, naming itself and the
// range.
TEST(Csv, EveryColumnChecksItsRangeOnReading) {
    const TempDir dir;
    const std::vector<CsvColumn> columns = fileColumns(false);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const CsvColumn& column = columns[c];
        for (const bool above : {false, true}) {
            // Below a minimum of 0 lies only -1, and a column with words is not tried by number.
            if ((!above && column.min == 0) || column.words != nullptr) {
                continue;
            }
            // Every field here is valid, so the one replaced below is the only cause for a fault.
            CsvRow row{.second = 1767225600,
                       .subjects = 7000,
                       .block = 1,
                       .report = handMadeRun(1767225600, {2}).blocks[0],
                       .settings = {},
                       .study = {.first = 1767225600, .runs = 1, .shards = 1},
                       .quality = {}};
            std::string line;
            for (std::size_t other = 0; other < columns.size(); ++other) {
                line += other == 0 ? "" : ",";
                // A span of one column makes csvFields write that field alone. For a range of 1 to
                // 1000000 the replaced field is 0, then 1000001.
                line += other == c ? std::to_string(above ? column.max + 1 : column.min - 1)
                                   : csvFields(std::span(&columns[other], 1), row);
            }
            const std::string path = (dir.path() / "one.csv").string();
            std::ofstream(path, std::ios::binary) << csvHeader() << line << "\n";
            RunReader reader(path);
            try {
                reader.nextRun({});
                ADD_FAILURE() << column.name << " took " << line;
            } catch (const CsvFault& fault) {
                // Name, value and both limits must all appear, so a fault raised for another
                // column or reason does not pass.
                EXPECT_NE(std::string(fault.what())
                              .find(std::string(column.name) + " " +
                                    std::to_string(above ? column.max + 1 : column.min - 1) +
                                    " lies outside " + std::to_string(column.min) + " to " +
                                    std::to_string(column.max)),
                          std::string::npos)
                    << fault.what();
            }
        }
    }
}

}  // namespace
}  // namespace ttt::study
