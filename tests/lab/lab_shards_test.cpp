// Studies past one machine, with the built lab as a process: shards run by GNU parallel, and
// a summary of more rows than a study of one sitting makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "support/child.h"
#include "support/fixtures.h"
#include "support/process.h"

namespace ttt {
namespace {

using support::readFile;
using support::runShell;
using support::ShellRun;
using support::TempDir;
using support::withoutLastLine;

TEST(LabShards, FourShardsByGnuParallelSummarizeToTheWholeStudy) {
    if (std::system("command -v parallel > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "GNU parallel is not installed (Debian's package parallel)";
    }
    const TempDir folder;
    const std::string study = "$LAB study --runs 30 --first 1767225600 --blocks 5 --jobs 2";
    const ShellRun run =
        runShell("parallel --will-cite --halt now,fail=1 -j 4 " + study +
                     " --shard {}/4 --csv part-{}.csv ::: 0 1 2 3 > /dev/null 2> $ERR || exit 1\n"
                     "$LAB summarize part-*.csv --svg parts.svg > $OUT 2>> $ERR || exit 1\n" +
                     study + " --svg whole.svg > whole.txt 2>> $ERR",
                 folder.path());
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(withoutLastLine(run.out),
              support::studySummary(readFile(folder.path() / "whole.txt")));
    EXPECT_TRUE(run.out.ends_with("\n150 rows read from 4 files\n")) << run.out;
    EXPECT_EQ(readFile(folder.path() / "parts.svg"), readFile(folder.path() / "whole.svg"));
}

// The parts of a study split into many shards, a file each: more files than may be open at
// once, read in bounded memory. Each file holds five runs of one block.
TEST(LabShards, ManyShardsAreReadWithinTheLimitOfOpenFilesAndInBoundedMemory) {
    const auto peakOfSummary = [](std::uint32_t files) {
        const TempDir folder;
        std::vector<std::string> command = {TTT_LAB_PATH, "summarize"};
        for (std::uint32_t file = 0; file < files; ++file) {
            const std::string name = "part-" + std::to_string(file) + ".csv";
            std::ofstream csv(folder.path() / name);
            csv << "start_second,subjects,block,block_losses,total_losses,total_games,"
                   "percent_not_lost,cycles\n";
            for (std::uint32_t run = 0; run < 5; ++run) {
                csv << 5 * file + run << ",7000,1,3,3,10,70,150\n";
            }
            command.push_back(name);
        }
        // The order of the files does not matter.
        std::reverse(command.begin() + 2, command.end());
        // Freed memory is not held back for checks under the address sanitizer.
        support::Child lab(command, folder.path(), {"ASAN_OPTIONS=quarantine_size_mb=0"});
        std::string out;
        for (std::string got; !(got = lab.readSome(std::chrono::seconds(60))).empty();) {
            out += got;
        }
        const support::Ending ending = lab.wait();
        EXPECT_TRUE(ending.exited && ending.status == 0) << readFile(folder.path() / ".err");
        EXPECT_TRUE(out.ends_with("\n" + std::to_string(5 * files) + " rows read from " +
                                  std::to_string(files) + " files\n"))
            << out.substr(out.size() > 200 ? out.size() - 200 : 0);
        return ending.peakKilobytes;
    };
    const long few = peakOfSummary(10);
    const long many = peakOfSummary(2000);
    // Kept open, the files would take 130 MB; an address-sanitized lab takes some 17 MB more,
    // for its own books on so many allocations.
    EXPECT_LT(many - few, 48 * 1024) << "kilobytes more for 2000 files than for 10";
}

// A million runs of one block each, as study would write them but made up: the figures of
// every run agree, and nothing of them is kept.
void writeMillionRuns(const std::filesystem::path& path) {
    std::ofstream file(path, std::ios::binary);
    file << "start_second,subjects,block,block_losses,total_losses,total_games,percent_not_lost,"
            "cycles\n";
    std::string rows;
    for (std::uint32_t run = 0; run < 1'000'000; ++run) {
        const std::uint32_t losses = run % 11;
        rows += std::to_string(run);
        rows += ",7000,1,";
        rows += std::to_string(losses) + "," + std::to_string(losses) + ",10," +
                std::to_string(100 - 10 * losses) + ",150\n";
        if (rows.size() > (1 << 20)) {
            file << rows;
            rows.clear();
        }
    }
    file << rows;
}

TEST(LabShards, AMillionRunsAreSummarizedInAFewMegabytes) {
    const TempDir folder;
    writeMillionRuns(folder.path() / "million.csv");
    support::Child summarize({TTT_LAB_PATH, "summarize", "million.csv"}, folder.path());
    std::string out;
    for (std::string piece; !(piece = summarize.readSome(std::chrono::seconds(120))).empty();) {
        out += piece;
    }
    const support::Ending ending = summarize.wait();
    ASSERT_TRUE(ending.exited && ending.status == 0) << readFile(folder.path() / ".err");
    EXPECT_TRUE(out.starts_with("1000000 runs of 1 test block, start seconds 0 to 999999\n"))
        << out;
    EXPECT_TRUE(out.ends_with("\n1000000 rows read from 1 file\n"));
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory hides the program's own";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory hides the program's own";
#endif
#endif
    // Beyond what the lab takes to start at all: its code and the shared libraries it maps.
    support::Child started({TTT_LAB_PATH, "--version"}, folder.path());
    const long startUp = started.wait().peakKilobytes;
    EXPECT_LT(ending.peakKilobytes - startUp, 4 * 1024)
        << "the peak resident set, in KB, beyond the " << startUp << " KB of a start";
}

}  // namespace
}  // namespace ttt
