#include "study/csv_reader.h"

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

// A row may begin and end anywhere in what one read of the file gives: the rows read the
// same whatever the size of the reads, with their settings and quality figures, from lines
// that end in CRLF, in LF, or not at all, and their runs too.
TEST(CsvReader, RowsReadTheSameWhateverTheSizeOfEachRead) {
    const std::vector<TrainingSettings> settings = {
        ProgramSettings,
        {.opponent = {.randomPercent = 25}, .attempts = 500, .interval = 300},
        {.opponent = {.randomPercent = Opponent::Random}, .attempts = 12000, .interval = 80}};
    std::vector<RunRecord> runs;
    for (std::size_t r = 0; r < settings.size(); ++r) {
        RunRecord run = handMadeRun(1767225600 + static_cast<std::uint32_t>(r), {3, 0, 10});
        run.subjects = 400 + static_cast<std::uint32_t>(r);
        run.settings = settings[r];
        for (std::size_t b = 0; b < run.blocks.size(); ++b) {
            run.blocks[b].cycles = settings[r].interval * static_cast<std::int32_t>(b + 1) + 30;
            const auto share = static_cast<std::int32_t>(100 * r + 7 * b);
            run.quality.push_back({.reached = 455,
                                   .missedWins = 12 * static_cast<std::uint32_t>(b),
                                   .thrownDraws = 3,
                                   .randomWin = share,
                                   .randomDraw = 1000 - share - 9,
                                   .randomLoss = 9,
                                   .beatenIn = b == 1 ? 0 : 3});
        }
        runs.push_back(run);
    }
    std::string text = csvHeader(true);
    for (const RunRecord& run : runs) {
        text += csvRows(run);
    }
    for (std::size_t at = text.find('\n', text.find('\n') + 1); at != std::string::npos;
         at = text.find('\n', at + 3)) {
        text.insert(at, "\r");
    }
    text.pop_back();
    const TempDir dir;
    const std::string path = (dir.path() / "runs.csv").string();
    std::ofstream(path, std::ios::binary) << text;
    std::vector<CsvRow> rows;
    for (const RunRecord& run : runs) {
        for (std::size_t b = 0; b < run.blocks.size(); ++b) {
            rows.push_back({.second = run.second,
                            .subjects = run.subjects,
                            .block = static_cast<std::int32_t>(b + 1),
                            .report = run.blocks[b],
                            .settings = run.settings,
                            .study = run.study,
                            .quality = run.quality[b]});
        }
    }
    for (std::size_t readSize = 1; readSize <= text.size(); ++readSize) {
        CsvReader file(path, readSize);
        EXPECT_TRUE(file.quality());
        for (const CsvRow& row : rows) {
            ASSERT_TRUE(file.nextRow()) << "reads of " << readSize;
            EXPECT_EQ(file.row().fields, row) << "reads of " << readSize;
        }
        EXPECT_FALSE(file.nextRow());
        RunReader reader(path, RunReader::Order::BySecond, readSize);
        for (const RunRecord& run : runs) {
            const std::optional<RunRecord> read = reader.nextRun({.blocks = 3, .place = path});
            ASSERT_TRUE(read) << "reads of " << readSize;
            EXPECT_EQ(read->second, run.second);
            EXPECT_EQ(read->subjects, run.subjects);
            EXPECT_EQ(read->settings, run.settings) << "reads of " << readSize;
            EXPECT_EQ(read->blocks, run.blocks);
            EXPECT_EQ(read->quality, run.quality) << "reads of " << readSize;
        }
        EXPECT_FALSE(reader.nextRun({.blocks = 3, .place = path}));
    }
}

// Two runs whose start seconds differ only in their first digit are two runs: the bytes of
// a row's run columns are taken again only when they are the same, all of them.
// Files joined by cat repeat their header between rows: the rows read as the files' own,
// and their line numbers stay those of the joined file.
TEST(CsvReader, PassesOverTheHeaderRepeatedBetweenRows) {
    const std::string header = csvHeader(false);
    const std::string first = csvRows(handMadeRun(1767225600, {3, 0}));
    const std::string second = csvRows(handMadeRun(1767225601, {1, 2}));
    const TempDir dir;
    const std::string path = (dir.path() / "joined.csv").string();
    std::ofstream(path, std::ios::binary) << header << first << header << header << second;
    CsvReader reader(path);
    std::vector<std::pair<std::uint32_t, std::uint64_t>> read;
    while (reader.nextRow()) {
        read.emplace_back(reader.row().fields.second, reader.row().line);
    }
    EXPECT_EQ(read, (std::vector<std::pair<std::uint32_t, std::uint64_t>>{
                        {1767225600, 2}, {1767225600, 3}, {1767225601, 6}, {1767225601, 7}}));
}

TEST(CsvReader, TellsApartSecondsThatDifferOnlyInTheirLeadingDigits) {
    const TempDir dir;
    const std::string path = (dir.path() / "runs.csv").string();
    // A file of the age before the study's columns.
    std::ofstream(path) << csvHeader(false, CsvFormat::Settings)
                        << "1000000005,7000,1,0,0,10,100,150,perfect,8000,120\n"
                        << "2000000005,7000,1,0,0,10,100,150,perfect,8000,120\n"
                        << "2000000005,7001,2,0,0,20,100,270,perfect,8000,120\n";
    CsvReader file(path);
    ASSERT_TRUE(file.nextRow());
    EXPECT_EQ(file.row().fields.second, 1000000005u);
    ASSERT_TRUE(file.nextRow());
    EXPECT_EQ(file.row().fields.second, 2000000005u);
    EXPECT_EQ(file.row().fields.subjects, 7000u);
    ASSERT_TRUE(file.nextRow());
    EXPECT_EQ(file.row().fields.subjects, 7001u) << "the last byte differs";
}

// Where a row is faulty the careful reading names its line and its field; a repeated
// row's bytes are never taken for the fields of a row that differs from it.
TEST(CsvReader, NamesTheLineAndTheFieldOfAFaultyRow) {
    const TempDir dir;
    const std::string path = (dir.path() / "runs.csv").string();
    const std::string header = csvHeader();
    const std::string good = "1767225600,7000,1,0,0,10,100,150,perfect,8000,120,1767225600,9,1\n";
    struct Case {
        std::string row;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"1767225600,7000,1,0,0,10,100,150,mixed:00,8000,120,1767225600,9,1\n",
         "runs.csv:3: opponent is not perfect, random or mixed:P with P from 1 to 99"},
        {"1767225600,7000,1,0,0,10,100,150,perfect,8000,1767225600,9,1\n", "runs.csv:3: 13 fields"},
        {"1767225600,7000,1,0,0,10,100,150,perfect,0x8000,120,1767225600,9,1\n",
         "runs.csv:3: attempts is not a whole number"},
        {"1767225600,7000,1,0,0,10,100,150,perfect,0100001,120,1767225600,9,1\n",
         "runs.csv:3: attempts 0100001 lies outside 1 to 100000"},
        {"99999999999999999999999,7000,1,0,0,10,100,150,perfect,8000,120,1767225600,9,1\n",
         "runs.csv:3: start_second 99999999999999999999999 lies outside 0 to 4294967295"},
        {"1767225600,7000,1,0,0,10,100,150,perfect,8000,120,1767225600,0,1\n",
         "runs.csv:3: study_runs 0 lies outside 1 to 1000000"},
        {"1767225600,7000,1,0,0,10,100,150,perfect,8000,120,1767225600,9,10001\n",
         "runs.csv:3: study_shards 10001 lies outside 1 to 10000"},
    };
    for (const Case& c : cases) {
        std::ofstream(path) << header << good << c.row;
        CsvReader file(path);
        ASSERT_TRUE(file.nextRow());
        try {
            file.nextRow();
            ADD_FAILURE() << c.row;
        } catch (const CsvFault& fault) {
            EXPECT_NE(std::string(fault.what()).find(c.message), std::string::npos) << fault.what();
        }
    }
}

}  // namespace
}  // namespace ttt::study
