#include "study/run_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "study/csv.h"
#include "support/fixtures.h"
#include "support/lab_fixtures.h"

namespace ttt::study {
namespace {

using support::handMadeRun;
using support::TempDir;

// A file of hand-made runs of two blocks at `seconds`.
std::string runsFile(const TempDir& dir, const std::string& name,
                     const std::vector<std::uint32_t>& seconds) {
    std::string text = csvHeader();
    for (const std::uint32_t second : seconds) {
        RunRecord run = handMadeRun(second, {1, 2});
        run.subjects = 300;
        text += csvRows(run);
    }
    const std::string path = dir.file(name);
    std::ofstream(path) << text;
    return path;
}

// The runs of several files come in start-second order whatever the files' order, and are
// counted in the ranges their seconds make: 1, 3 and 4 are two.
TEST(RunReader, MergesFilesInSecondOrderAndCountsTheirRanges) {
    const TempDir dir;
    const std::string later = runsFile(dir, "later.csv", {3, 4});
    const std::string first = runsFile(dir, "first.csv", {1});
    const StudiesRead read = readStudies({later, first});
    EXPECT_EQ(read.runs.runs, 3u);
    EXPECT_EQ(read.runs.first, 1u);
    EXPECT_EQ(read.runs.last, 4u);
    EXPECT_EQ(read.runs.ranges, 2u);
    EXPECT_EQ(read.rows, 6u);
    EXPECT_EQ(readStudies({runsFile(dir, "one.csv", {5, 6, 7})}).runs.ranges, 1u);
}

// A second in two files, or a run of another number of blocks, is refused where it stands.
TEST(RunReader, RefusesASecondTwiceAndARunOfOtherBlocks) {
    const TempDir dir;
    const std::string a = runsFile(dir, "a.csv", {1, 2});
    const std::string b = runsFile(dir, "b.csv", {2, 3});
    try {
        readStudies({a, b});
        ADD_FAILURE();
    } catch (const CsvFault& fault) {
        EXPECT_EQ(std::string(fault.what()), a + ":4: start second 2 is in " + b + ":2 too");
    }
    std::string text = support::readFile(a);
    text += "3,300,1,1,1,10,90,150,perfect,8000,120\n";
    std::ofstream(dir.file("short.csv")) << text;
    EXPECT_THROW(readStudies({dir.file("short.csv")}), CsvFault);
}

// A run names the study it was made for on every row, and lies within it.
TEST(RunReader, RefusesARunOutsideItsStudyOrOfTwoStudies) {
    const TempDir dir;
    const std::string path = dir.file("runs.csv");
    const std::string run = "7,7000,1,3,3,10,70,150,perfect,8000,120,";
    struct Case {
        std::string rows;
        std::string message;
    };
    const Case cases[] = {
        {run + "8,5,1\n", "runs.csv:2: start second 7 lies outside the study of 5 runs from 8"},
        {run + "2,5,1\n", "runs.csv:2: start second 7 lies outside the study of 5 runs from 2"},
        {run + "7,5,6\n", "runs.csv:2: study_shards 6, more than the study's 5 runs"},
        {"4294967295,7000,1,3,3,10,70,150,perfect,8000,120,4294967295,2,1\n",
         "runs.csv:2: the study of 2 runs from 4294967295 ends past 4294967295"},
        {run + "7,5,1\n7,7000,2,1,4,20,80,270,perfect,8000,120,7,6,1\n",
         "runs.csv:3: the study of 6 runs from 7 in 1 shards, but the run began with that of 5 "
         "runs from 7 in 1"},
    };
    for (const Case& c : cases) {
        std::ofstream(path) << csvHeader() << c.rows;
        try {
            readStudies({path});
            ADD_FAILURE() << c.rows;
        } catch (const CsvFault& fault) {
            EXPECT_EQ(std::string(fault.what()), path + c.message.substr(8)) << c.rows;
        }
    }
    std::ofstream(path) << csvHeader() << run + "3,5,5\n";
    const Completeness found = readStudies({path}).completeness;
    ASSERT_EQ(found.missing.size(), 1u);
    EXPECT_EQ(missingText(found.missing[0]),
              "runs 3 to 6 of the study of 5 runs from 3 are missing, 4 runs: shards 0 to 3 of 5 "
              "(--shard 0/5 to 3/5)");
}

}  // namespace
}  // namespace ttt::study
