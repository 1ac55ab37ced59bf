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

}  // namespace
}  // namespace ttt::study
