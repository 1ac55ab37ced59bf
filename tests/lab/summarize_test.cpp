// summarize, and the shards of a study, in this process on files of a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/format.h"
#include "support/fixtures.h"
#include "support/lab_fixtures.h"

namespace ttt::lab {
namespace {

namespace fs = std::filesystem;

using support::firstLine;
using support::LabRun;
using support::readFile;
using support::runLabOn;
using support::runLabWith;
using support::TempDir;
using support::withoutLastLine;

// Drives the lab's commands inside the test process through runLabOn and runLabWith, and compares
// exit status, standard output and standard error with exact text. The first tests let study write
// CSV files, whole or in shards, and check that summarize gets the study's own summary and picture
// back out of them. Later tests write CSV by hand from Header, Run7 and Run8, mostly with a single
// fault put into rows that otherwise agree, so that the message names that fault. Files live in a
// TempDir, so tests share no state beyond those constant rows.
TEST(Summarize, GivesTheStudysSummaryAndPictureForItsCsv) {
    struct Case {
        const char* what;
        std::vector<std::string> study;
    };
    // The third case starts near the top of the range: 4 runs from 4294967290 end at second
    // 4294967293, just under 4294967295, the largest start second that summarize reads. The cases
    // with --jobs show that the number of threads leaves no trace in the files.
    const Case cases[] = {
        {"one run", {"--runs", "1", "--first", "7"}},
        {"one block", {"--runs", "5", "--first", "1767225600", "--blocks", "1"}},
        {"many blocks on one thread",
         {"--runs", "4", "--first", "4294967290", "--blocks", "25", "--jobs", "1"}},
        {"many runs on several threads", {"--runs", "30", "--first", "1000", "--jobs", "4"}},
        {"the quality figures",
         {"--runs", "6", "--first", "1767225600", "--blocks", "3", "--quality"}},
        {"other settings",
         {"--runs", "4", "--first", "1767225600", "--blocks", "2", "--opponent", "mixed:40",
          "--attempts", "2000", "--interval", "90", "--quality"}},
    };
    for (const Case& c : cases) {
        const TempDir folder;
        std::vector<std::string> study = {"study", "--csv", folder.file("s.csv"), "--svg",
                                          folder.file("s.svg")};
        study.insert(study.end(), c.study.begin(), c.study.end());
        const LabRun studied = runLabOn(study);
        // A failed study ends the test here, since the comparisons below need the CSV file and the
        // picture it writes.
        ASSERT_EQ(studied.status, 0) << c.what << studied.errors;
        const LabRun summarized =
            runLabOn({"summarize", folder.file("s.csv"), "--svg", folder.file("again.svg")});
        ASSERT_EQ(summarized.status, 0) << c.what << summarized.errors;
        // summarize closes with a line of its own that counts the rows it read. That line is
        // dropped before the comparison and checked separately below.
        EXPECT_EQ(withoutLastLine(summarized.out), support::studySummary(studied.out)) << c.what;
        EXPECT_EQ(readFile(folder.path() / "again.svg"), readFile(folder.path() / "s.svg"))
            << c.what;
        const std::string csv = readFile(folder.path() / "s.csv");
        // The header's line end is taken off the count: 5 runs of one block give 6 line ends and
        // so 5 rows. The ending checked below must also say "1 row" and not "1 rows".
        const auto rows = std::count(csv.begin(), csv.end(), '\n') - 1;
        EXPECT_TRUE(summarized.out.ends_with("\n" + std::to_string(rows) + " row" +
                                             (rows == 1 ? "" : "s") + " read from 1 file\n"))
            << summarized.out;

        // With the picture on standard output, the summary goes to standard error.
        const LabRun piped = runLabOn({"summarize", folder.file("s.csv"), "--svg", "-"});
        ASSERT_EQ(piped.status, 0) << c.what << piped.errors;
        EXPECT_EQ(piped.out, readFile(folder.path() / "s.svg")) << c.what;
        // The summary is the same text as before, row count included; only the stream it goes to
        // changes. Mixed into standard output it would spoil the picture for a program reading the
        // pipe.
        EXPECT_EQ(piped.errors, summarized.out) << c.what;
    }
}

// The rows of a CSV file without their last field, the number of shards a study was
// split into, in which the parts differ from the whole.
std::string withoutLastFields(const std::string& csv) {
    std::istringstream lines(csv);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        // A row "7,7000,3" becomes "7,7000", and the header loses its last column name in the same
        // way. A line without a comma would stay whole, as rfind then gives npos. A line end is
        // added to the last line even if the text had none.
        kept += line.substr(0, line.rfind(',')) + "\n";
    }
    return kept;
}

// The whole study is run once as the reference, then again in 1, 3, 5 and 7 parts. Joined in
// order, the parts' rows must give the whole file apart from the last column, and summarize must
// make the same summary and picture of them. One part checks that --shard 0/1 is simply the whole
// study; seven parts leave a single run in each.
TEST(Shards, CoverEveryRunOnceAndSummarizeToTheWholeStudy) {
    const TempDir folder;
    const std::vector<std::string> study = {"study",      "--runs",   "7", "--first",
                                            "1767225600", "--blocks", "3"};
    std::vector<std::string> whole = study;
    whole.insert(whole.end(),
                 {"--csv", folder.file("whole.csv"), "--svg", folder.file("whole.svg")});
    const LabRun all = runLabOn(whole);
    ASSERT_EQ(all.status, 0) << all.errors;
    const std::string wholeCsv = readFile(folder.path() / "whole.csv");
    // The header is kept with its line end, so its length is also the offset of the first row. The
    // loop below uses that length to skip the header of each part, which works because the parts
    // carry the same header as the whole.
    const std::string header = wholeCsv.substr(0, wholeCsv.find('\n') + 1);
    for (const std::uint32_t parts : {1u, 3u, 5u, 7u}) {
        std::string rows;
        std::vector<std::string> summarize = {"summarize"};
        // The test comes before the decrement, so the body sees parts - 1 down to 0 and the loop
        // ends there, although k is unsigned and could never be below zero.
        for (std::uint32_t k = parts; k-- > 0;) {  // the parts in any order
            const std::string name = folder.file("part-" + std::to_string(k) + ".csv");
            std::vector<std::string> shard = study;
            shard.insert(shard.end(), {"--shard", std::to_string(k) + "/" + std::to_string(parts),
                                       "--csv", name});
            const LabRun part = runLabOn(shard);
            ASSERT_EQ(part.status, 0) << part.errors;
            EXPECT_TRUE(part.out.starts_with("Shard " + std::to_string(k) + "/" +
                                             std::to_string(parts) + ": "))
                << part.out;
            // 7 runs in N parts: the first 7 mod N parts one run longer.
            const std::uint32_t runs = 7 / parts + (k < 7 % parts ? 1 : 0);
            // With 5 parts, 7 / 5 is 1 and 7 mod 5 is 2, so shards 0 and 1 hold 2 runs and shards
            // 2 to 4 hold 1. The searched text stops at "run" to match both "1 run" and "2 runs",
            // and its leading space keeps "1 run" from being found inside "11 runs".
            EXPECT_NE(part.out.find(" " + std::to_string(runs) + " run"), std::string::npos);
            // Rows go in front of those already collected because the shards are made from the
            // last to the first. Appending them would leave the joined text in reverse order and
            // fail the comparison with the whole file.
            rows = readFile(name).substr(header.size()) + rows;
            // The files are therefore named to summarize with the latest start seconds first,
            // which it has to put right by itself.
            summarize.push_back(name);
        }
        EXPECT_EQ(withoutLastFields(header + rows), withoutLastFields(wholeCsv))
            << parts << " parts hold every run once, in order";
        // The last column was cut from the comparison above, so it is checked on its own: with 3
        // parts, rows end in ",3".
        EXPECT_NE(rows.find("," + std::to_string(parts) + "\n"), std::string::npos)
            << "the rows say how many parts the study has";
        summarize.insert(summarize.end(), {"--svg", folder.file("parts.svg")});
        const LabRun summary = runLabOn(summarize);
        ASSERT_EQ(summary.status, 0) << summary.errors;
        EXPECT_EQ(withoutLastLine(summary.out), support::studySummary(all.out)) << parts;
        EXPECT_EQ(readFile(folder.path() / "parts.svg"), readFile(folder.path() / "whole.svg"));
    }
}

// The parts of a study that lack one are refused, naming the runs missing and the shard
// to make again, whichever shard it is; --partial reads the rest and says what is missing
// first. compare refuses them too rather than set parts apart unpaired.
TEST(Shards, APartMissingIsRefusedByNameAndReadWithPartial) {
    const TempDir folder;
    // 9 runs in 4 parts: seconds 100 to 102, 103 and 104, 105 and 106, 107 and 108.
    std::vector<std::string> parts;
    for (int k = 0; k < 4; ++k) {
        parts.push_back(folder.file("part-" + std::to_string(k) + ".csv"));
        const LabRun made = runLabOn({"study", "--runs", "9", "--first", "100", "--blocks", "1",
                                      "--shard", std::to_string(k) + "/4", "--csv", parts.back()});
        ASSERT_EQ(made.status, 0) << made.errors;
    }
    // The complete set comes first as a control: with all 9 runs there, standard error must stay
    // empty, without even a note. It also proves the four files sound, so that the refusals below
    // come from the missing file alone.
    const LabRun whole = runLabOn({"summarize", parts[0], parts[1], parts[2], parts[3]});
    ASSERT_EQ(whole.status, 0) << whole.errors;
    EXPECT_EQ(whole.errors, "");
    struct Case {
        int missing;
        std::string named;
    };
    // The gap lies at the start, in the middle and at the end of the study. Without shard 3 no row
    // present goes beyond second 106, so the end of the study can't be seen from a hole between
    // rows; it has to come from what the files say about the study, 9 runs from 100.
    const Case cases[] = {
        {0,
         "runs 100 to 102 of the study of 9 runs from 100 are missing, 3 runs: shard 0 of 4 "
         "(--shard 0/4)"},
        {2,
         "runs 105 to 106 of the study of 9 runs from 100 are missing, 2 runs: shard 2 of 4 "
         "(--shard 2/4)"},
        {3,
         "runs 107 to 108 of the study of 9 runs from 100 are missing, 2 runs: shard 3 of 4 "
         "(--shard 3/4)"},
    };
    for (const Case& c : cases) {
        // The command is kept as the first element, so the same list can serve compare further
        // down by replacing just that word.
        std::vector<std::string> present = {"summarize"};
        for (int k = 0; k < 4; ++k) {
            if (k != c.missing) {
                present.push_back(parts[static_cast<std::size_t>(k)]);
            }
        }
        const LabRun refused = runLabOn(present);
        EXPECT_EQ(refused.status, 2) << c.missing;
        EXPECT_EQ(refused.out, "");
        // The whole of standard error is compared, so the message must end with the hint at
        // --partial and nothing may follow it.
        EXPECT_EQ(refused.errors, "tictactoe-lab summarize: " + c.named +
                                      "\n  (--partial reads the runs there are)\n");
        present.emplace_back("--partial");
        const LabRun partial = runLabOn(present);
        ASSERT_EQ(partial.status, 0) << partial.errors;
        // The expected text goes through the same wrapping as the program's output, so the check
        // doesn't depend on where the lines happen to break. Its length then marks where the
        // ordinary summary begins.
        const std::string lead = cli::wrap("Partial: " + c.named + ".", cli::LineWidth, 2);
        EXPECT_TRUE(partial.out.starts_with(lead)) << partial.out;
        // Shard 0 holds 3 of the 9 runs and leaves 6; shards 2 and 3 hold 2 each and leave 7.
        EXPECT_TRUE(
            partial.out.substr(lead.size()).starts_with(c.missing == 0 ? "6 runs" : "7 runs"))
            << partial.out;
        present[0] = "compare";
        // This takes off the --partial added above, so compare is given only the incomplete files
        // and has to refuse them.
        present.pop_back();
        const LabRun compared = runLabOn(present);
        EXPECT_EQ(compared.status, 2);
        EXPECT_EQ(firstLine(compared.errors), "tictactoe-lab compare: " + c.named);
    }
    // Runs missing from two shards and within one: each stretch on its own line.
    const std::string cut = folder.file("cut.csv");
    const std::string first = readFile(parts[0]);
    // The cut falls before the line end that precedes run 101, so the file keeps its header and
    // run 100, whose row then has no line end. The stream is a temporary: it is closed at the end
    // of this statement, and the file is complete before summarize opens it.
    std::ofstream(cut) << first.substr(0, first.find("\n101,"));
    // Runs 101 and 102 of shard 0, 103 and 104 of shard 1, and 105 and 106 of shard 2 are gone.
    // These gaps touch, so they make a single stretch of 2 + 2 + 2 = 6 runs. As shard 0 is only
    // partly missing, the message speaks of parts of shards and offers no --shard option.
    const LabRun two = runLabOn({"summarize", cut, parts[3]});
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.errors,
              "tictactoe-lab summarize: runs 101 to 106 of the study of 9 runs from 100 are "
              "missing, 6 runs: parts of shards 0 to 2 of 4\n  (--partial reads the runs there "
              "are)\n");
}

// A file without the study's columns reads as before, with a note that runs missing from
// it cannot be found.
TEST(Shards, AFileThatDoesNotNameItsStudyReadsWithANote) {
    const TempDir folder;
    const std::string path = folder.file("old.csv");
    // The header has the settings columns but nothing that tells how many runs the study had.
    // Second 8 is left out on purpose: whether it was ever part of the study can't be known from
    // such a file.
    std::ofstream(path) << "start_second,subjects,block,block_losses,total_losses,total_games,"
                           "percent_not_lost,cycles,opponent,attempts,interval\n"
                           "7,7000,1,3,3,10,70,150,perfect,8000,120\n"
                           "9,7000,1,3,3,10,70,150,perfect,8000,120\n";
    const LabRun read = runLabOn({"summarize", path});
    EXPECT_EQ(read.status, 0);
    // Seconds 7 and 9 aren't neighbours, so they count as two ranges. The gap shows in the summary
    // but doesn't make the command fail.
    EXPECT_NE(read.out.find("2 runs of 1 test block in 2 ranges"), std::string::npos) << read.out;
    // The note goes to standard error, so standard output holds the summary alone and the status
    // stays 0.
    EXPECT_EQ(read.errors, cli::wrap("tictactoe-lab summarize: note: '" + path +
                                         "' does not name the study its runs were made "
                                         "for, so runs missing from it cannot be found",
                                     cli::LineWidth, 2));
}

// The refused values lie just past their limits: 6 parts of 5 runs, shard 2 of 2 where the last is
// 1, and 10001 parts where 10000 is the most. The last case would also ask for more parts than
// there are runs, so its message shows that the range of N is checked first.
TEST(Shards, AShardNeedsFirstAndNoMorePartsThanRuns) {
    struct Case {
        std::vector<std::string_view> args;
        std::string message;
    };
    const Case cases[] = {
        {{"study", "--runs", "5", "--shard", "0/2"},
         "--shard needs --first, as the clock differs between machines"},
        {{"study", "--runs", "5", "--first", "1", "--shard", "0/6"},
         "--shard 0/6 asks for 6 parts of only 5 runs"},
        {{"study", "--runs", "5", "--first", "1", "--shard", "2/2"},
         "'--shard' must have K from 0 to N-1, not '2/2'"},
        {{"study", "--runs", "5", "--first", "1", "--shard", "0/10001"},
         "'--shard' must have N from 1 to 10000, not '0/10001'"},
    };
    for (const Case& c : cases) {
        const LabRun refused = runLabWith(c.args);
        EXPECT_EQ(refused.status, 2);
        // Only the first line is compared, which leaves the program free to add further lines of
        // help after the fault.
        EXPECT_EQ(refused.errors.substr(0, refused.errors.find('\n')),
                  "tictactoe-lab study: " + c.message);
    }
}

// Rows of one-block runs: second, subjects, block, losses, total, games, percent, cycles.
const std::string Header =
    "start_second,subjects,block,block_losses,total_losses,total_games,percent_not_lost,"
    "cycles\n";
// The figures have to agree with each other: 3 losses in 10 games leave 70 % not lost, and one
// more loss makes 4 in 20 games, or 80 %. Cycles 150 and 270 lie inside the windows of blocks 1
// and 2, 145 to 169 and 265 to 289. A change to one field needs the others changed with it.
const std::string Run7 = "7,7000,1,3,3,10,70,150\n7,7000,2,1,4,20,80,270\n";
// This run has the same pool and number of blocks as Run7 and the next start second, so the two
// may stand in one file, in this order.
const std::string Run8 = "8,7000,1,0,0,10,100,160\n8,7000,2,0,0,20,100,280\n";

// A row of `length` bytes without its line end: start second 7, written with leading zeros,
// of a pool too small.
std::string rowOfLength(std::size_t length) {
    // These are 19 bytes, so a length of 1024 takes 1004 zeros and the 7 before them. The length
    // must be at least 20, or the unsigned subtraction below wraps round. The 26 subjects are one
    // below the least allowed: a row that is read at all is refused for its subjects, and one that
    // is too long for its length.
    const std::string rest = ",26,1,3,3,10,70,150";
    return std::string(length - rest.size() - 1, '0') + "7" + rest;
}

TEST(Summarize, NamesTheFileTheLineAndTheFirstFault) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;  // after "tictactoe-lab summarize: x.csv:"
    };
    // Where a wrong value feeds other fields, those follow it, so that just one rule is broken: 5
    // losses in 20 games do show 75, and 4 in 30 do show 87. The 20-digit second is 2^64 + 7,
    // which 64-bit arithmetic without an overflow check would take for 7. In the case of the long
    // second 8, the last row would pass as block 2 of run 7 if the 8 before it had not been
    // remembered.
    const Case cases[] = {
        {"an empty file", "", " the file is empty"},
        {"a header only", Header, "1: the file holds no runs"},
        {"another header", "start_second,subjects\n" + Run7,
         "1: the header is not the one that study --csv writes"},
        {"a field too few", Header + "7,7000,1,3,3,10,70\n", "2: 7 fields where a row has 8"},
        {"a field too many", Header + "7,7000,1,3,3,10,70,150,1\n",
         "2: 9 fields where a row has 8"},
        {"an empty line", Header + Run7 + "\n", "4: 1 field where a row has 8"},
        {"not a whole number", Header + "7,7000,1,3,3,10,70,1.5\n",
         "2: cycles is not a whole number: '1.5'"},
        {"a sign", Header + "7,+7000,1,3,3,10,70,150\n",
         "2: subjects is not a whole number: '+7000'"},
        {"a subject count out of range", Header + "7,26,1,3,3,10,70,150\n",
         "2: subjects 26 lies outside 27 to 100027"},
        {"a second out of range", Header + "4294967296,7000,1,3,3,10,70,150\n",
         "2: start_second 4294967296 lies outside 0 to 4294967295"},
        {"a 20-digit second that wraps to 7",
         Header + "18446744073709551623,7000,1,3,3,10,70,150\n",
         "2: start_second 18446744073709551623 lies outside 0 to 4294967295"},
        {"a line of 1024 bytes is read", Header + rowOfLength(1024) + "\n",
         "2: subjects 26 lies outside 27 to 100027"},
        {"a line of 1025 bytes is not", Header + rowOfLength(1025) + "\n",
         "2: a line longer than 1024 bytes"},
        {"nor a last line of 1025 bytes without its end", Header + rowOfLength(1025),
         "2: a line longer than 1024 bytes"},
        {"eleven losses", Header + "7,7000,1,11,11,10,0,150\n",
         "2: block_losses 11 lies outside 0 to 10"},
        {"a block missing", Header + "7,7000,1,3,3,10,70,150\n7,7000,3,1,4,30,87,270\n",
         "3: block 3 where block 2 was due"},
        {"a run that begins late", Header + "7,7000,2,3,3,20,85,150\n",
         "2: block 2 where block 1 was due"},
        {"another B", Header + Run7 + "8,7000,1,0,0,10,100,160\n",
         "4: the run ends after block 1, but the first run, on line 2, has 2 blocks"},
        {"more blocks than the first run", Header + "7,7000,1,3,3,10,70,150\n" + Run8,
         "4: block 2, but the first run, on line 2, has 1 block"},
        {"seconds out of order", Header + Run8 + Run7, "4: start second 7 is out of order after 8"},
        {"a second repeated", Header + Run7 + Run7, "4: start second 7 appears again"},
        {"total losses that are no running sum",
         Header + "7,7000,1,3,3,10,70,150\n7,7000,2,1,5,20,75,270\n",
         "3: total_losses 5, but the block losses add up to 4"},
        {"total games not 10 a block", Header + "7,7000,1,3,3,10,70,150\n7,7000,2,1,4,30,87,270\n",
         "3: total_games 30, but 2 blocks make 20 games"},
        {"a percentage the program does not show", Header + "7,7000,1,3,3,10,71,150\n",
         "2: percent_not_lost 71, but 3 losses in 10 games show 70"},
        {"cycles that do not grow", Header + "7,7000,1,3,3,10,70,150\n7,7000,2,1,4,20,80,150\n",
         "3: cycles 150, but block 2 closes in cycle 265 to 289"},
        {"a row cut short in its cycles", Header + "7,7000,1,3,3,10,70,1",
         "2: cycles 1 lies outside 85 to 100000049"},
        {"cycles that no run reaches so soon", Header + "7,7000,1,3,3,10,70,144\n",
         "2: cycles 144, but block 1 closes in cycle 145 to 169"},
        {"or so late", Header + "7,7000,1,3,3,10,70,150\n7,7000,2,1,4,20,80,290\n",
         "3: cycles 290, but block 2 closes in cycle 265 to 289"},
        {"leading zeros read the same at any length",
         Header + "0007,7000,01,3,0003,10,70,150\n7,7000,1,3,3,10,70,150\n",
         "3: start second 7 appears again"},
        {"a row read the careful way, and then the second before it",
         Header + "7,7000,1,3,3,10,70,150\n" + std::string(20, '0') +
             "8,7000,1,0,0,10,100,160\n7,7000,2,1,4,20,80,270\n",
         "4: start second 7 is out of order after 8"},
        {"a long number cut short in its message",
         Header + std::string(30, '9') + ",7000,1,3,3,10,70,150\n",
         "2: start_second 99999999999999999999... (30 characters) lies outside 0 to 4294967295"},
        {"another pool within a run", Header + "7,7000,1,3,3,10,70,150\n7,7001,2,1,4,20,80,270\n",
         "3: subjects 7001, but the run began with 7000"},
        {"a line far too long", Header + std::string(2000, '7') + "\n",
         "2: a line longer than 1024 bytes"},
    };
    for (const Case& c : cases) {
        const TempDir folder;
        // Binary mode writes the bytes as given on every platform, so line ends aren't changed and
        // the cases of 1024 and 1025 bytes have exactly those lengths.
        std::ofstream(folder.path() / "x.csv", std::ios::binary) << c.text;
        const LabRun summary = runLabOn({"summarize", folder.file("x.csv")});
        EXPECT_EQ(summary.status, 2) << c.what;
        // A fault late in a file must not leave part of a summary on standard output, where it
        // could be taken for a result.
        EXPECT_EQ(summary.out, "") << c.what;
        // A fault of a file, not of the command line: no pointer to the help.
        EXPECT_EQ(summary.errors,
                  "tictactoe-lab summarize: " + folder.file("x.csv") + ":" + c.message + "\n")
            << c.what;
    }
}

// A file with the settings columns and one without them (of the program's settings) are
// one study when their settings agree; the summary names settings that are not the
// program's, and refuses to merge runs of different settings. The settings are checked
// with the rest of a run.
TEST(Summarize, ReadsTheSettingsAndKeepsOneSettingPerSummary) {
    // The line end of Header is cut off before the new column names are added, as otherwise they
    // would start a line of their own and be read as a row.
    const std::string header =
        Header.substr(0, Header.size() - 1) + ",opponent,attempts,interval\n";
    const std::string run8 =
        "8,7000,1,0,0,10,100,160,perfect,8000,120\n"
        "8,7000,2,0,0,20,100,280,perfect,8000,120\n";
    // Test blocks every 200 cycles: block 1 closes in cycle 225 to 249, block 2 in 425 to 449.
    const std::string random9 =
        "9,520,1,1,1,10,90,230,random,500,200\n"
        "9,520,2,0,1,20,95,430,random,500,200\n";
    const TempDir folder;
    // Writes a file into the folder and returns its path, so a call can stand directly in an
    // argument list. The stream is closed before the return. A second call with the same name
    // replaces the file, which the loop over the faults relies on.
    const auto file = [&](const char* name, const std::string& text) {
        std::ofstream(folder.path() / name, std::ios::binary) << text;
        return folder.file(name);
    };
    // Run 7 comes from a file without settings and run 8 from one that spells out perfect, 8000
    // and 120. They merge into one study because those are the program's own settings, and the
    // summary doesn't mention them.
    const LabRun both =
        runLabOn({"summarize", file("old.csv", Header + Run7), file("new.csv", header + run8)});
    ASSERT_EQ(both.status, 0) << both.errors;
    EXPECT_TRUE(both.out.starts_with("2 runs of 2 test blocks, start seconds 7 to 8\n"))
        << both.out;
    const LabRun variant = runLabOn({"summarize", file("random.csv", header + random9)});
    ASSERT_EQ(variant.status, 0) << variant.errors;
    EXPECT_TRUE(variant.out.starts_with(
        "1 run of 2 test blocks, start second 9 (1970-01-01 00:00:09 UTC),\n"
        "trained with opponent random, attempts 500, interval 200\n"))
        << variant.out;
    // Both files are left from the calls above. The file named first fixes the settings, so the
    // fault is reported at the first row of the second file, together with the place of the run it
    // disagrees with.
    const LabRun mixed = runLabOn({"summarize", folder.file("old.csv"), folder.file("random.csv")});
    EXPECT_EQ(mixed.status, 2);
    EXPECT_NE(mixed.errors.find(folder.file("random.csv") +
                                ":2: a run of opponent random, attempts 500, interval 200, but "
                                "the run of " +
                                folder.file("old.csv") +
                                ":2 is of the program's settings; runs of different settings "
                                "are compared with tictactoe-lab compare"),
              std::string::npos)
        << mixed.errors;

    // The windows in the messages fit block * interval + 25 to block * interval + 49: interval 200
    // gives 225 to 249 for block 1, where cycle 150 would suit interval 120. The limit on subjects
    // moves with the settings too, 500 attempts + 27 = 527. The mixed cases try both sides of 1 to
    // 99, a letter after the digit and a leading zero.
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"7,7000,1,3,3,10,70,150,robot,8000,120\n",
         "2: opponent is not perfect, random or mixed:P with P from 1 to 99: 'robot'"},
        {"7,7000,1,3,3,10,70,150,mixed:0x,8000,120\n", "2: opponent is not perfect"},
        {"7,7000,1,3,3,10,70,150,mixed:0,8000,120\n", "2: opponent is not perfect"},
        {"7,7000,1,3,3,10,70,150,mixed:100,8000,120\n", "2: opponent is not perfect"},
        {"7,7000,1,3,3,10,70,150,mixed:050,8000,120\n", "2: opponent is not perfect"},
        {"7,7000,1,3,3,10,70,150,perfect,8000,120\n7,7000,2,1,4,20,80,270,random,8000,120\n",
         "3: opponent random, but the run began with the program's"},
        // The same bytes of settings as a row before, after a row of other settings that
        // only the careful reading reads, for its long block number.
        {"7,7000,1,3,3,10,70,150,perfect,8000,120\n7,7000,2,1,4,20,80,270,perfect,8000,120\n"
         "8,7000," +
             std::string(20, '0') +
             "1,0,0,10,100,160,random,8000,120\n8,7000,2,0,0,20,100,280,perfect,8000,120\n",
         "5: the program's settings, but the run began with opponent random"},
        {"7,600,1,3,3,10,70,150,perfect,500,120\n",
         "2: subjects 600, but 500 attempts make at most 527"},
        {"7,7000,1,3,3,10,70,150,perfect,8000,59\n", "2: interval 59 lies outside 60 to 100000"},
        {"7,7000,1,3,3,10,70,150,perfect,8000,200\n",
         "2: cycles 150, but block 1 closes in cycle 225 to 249"},
    };
    for (const auto& [rows, message] : faults) {
        const LabRun refused = runLabOn({"summarize", file("bad.csv", header + rows)});
        EXPECT_EQ(refused.status, 2) << rows;
        // A search is used instead of equality because some of the expected messages give only the
        // beginning, such as "2: opponent is not perfect".
        EXPECT_NE(refused.errors.find(folder.file("bad.csv") + ":" + message), std::string::npos)
            << refused.errors;
    }
}

// The quality figures are checked against each other, and files with and without them are
// not summarized together.
TEST(Summarize, ChecksTheQualityFiguresAndKeepsFilesOfOneKind) {
    const std::string header = Header.substr(0, Header.size() - 1) +
                               ",reached,missed_wins,thrown_draws,random_win,random_draw,"
                               "random_loss,beaten_in\n";
    struct Case {
        const char* what;
        std::string row;
        std::string message;  // "" for a row that is sound
    };
    // The three shares are rounded to one decimal, so their sum may miss 100 by a tenth: 36.9 +
    // 20.0 + 43.2 = 100.1 passes, while 43.3 makes 100.2 and is refused. Mistakes are counted
    // together, 60 + 41 = 101 in 100 positions. A player that a random opponent never beats has an
    // empty beaten_in, which is no fault.
    const Case cases[] = {
        {"sound", "7,7000,1,3,3,10,70,150,455,129,72,36.9,20.0,43.1,3", ""},
        {"never beaten", "7,7000,1,3,3,10,70,150,546,0,0,90.1,9.9,0.0,", ""},
        {"shares that miss 100 by a rounding", "7,7000,1,3,3,10,70,150,455,129,72,36.9,20.0,43.2,3",
         ""},
        {"shares that miss 100 by more", "7,7000,1,3,3,10,70,150,455,129,72,36.9,20.0,43.3,3",
         "2: random_win, random_draw and random_loss add up to 100.2, not 100.0"},
        {"more mistakes than positions", "7,7000,1,3,3,10,70,150,100,60,41,36.9,20.0,43.1,3",
         "2: missed_wins 60 and thrown_draws 41, more than the 100 positions reached"},
        {"a share above 100", "7,7000,1,3,3,10,70,150,455,129,72,100.1,0.0,0.0,3",
         "2: random_win 100.1 lies outside 0.0 to 100.0"},
        {"a share without its decimal", "7,7000,1,3,3,10,70,150,455,129,72,37,20.0,43.0,3",
         "2: random_win is not a number with one decimal: '37'"},
        {"a beating in two moves", "7,7000,1,3,3,10,70,150,455,129,72,36.9,20.0,43.1,2",
         "2: beaten_in 2 lies outside 3 to 5"},
        {"no positions", "7,7000,1,3,3,10,70,150,0,0,0,36.9,20.0,43.1,3",
         "2: reached 0 lies outside 1 to 4520"},
    };
    for (const Case& c : cases) {
        const TempDir folder;
        std::ofstream(folder.path() / "q.csv", std::ios::binary) << header << c.row << "\n";
        const LabRun summary = runLabOn({"summarize", folder.file("q.csv")});
        // A sound row must also bring the quality figures into the summary; a status of 0 alone
        // would not show that the extra columns were used.
        if (c.message.empty()) {
            EXPECT_EQ(summary.status, 0) << c.what << summary.errors;
            EXPECT_NE(summary.out.find("% of games that a random opponent wins"), std::string::npos)
                << c.what;
        } else {
            EXPECT_EQ(firstLine(summary.errors),
                      "tictactoe-lab summarize: " + folder.file("q.csv") + ":" + c.message)
                << c.what;
        }
    }
    const TempDir folder;
    std::ofstream(folder.path() / "q.csv") << header << cases[0].row << "\n";
    std::ofstream(folder.path() / "p.csv") << Header << Run8;
    // The two files differ in their number of blocks as well, 1 against 2. The message is still
    // about the quality figures, so the kind of file is settled before the lengths of runs are
    // compared.
    const LabRun mixed = runLabOn({"summarize", folder.file("q.csv"), folder.file("p.csv")});
    EXPECT_EQ(firstLine(mixed.errors), "tictactoe-lab summarize: '" + folder.file("p.csv") +
                                           "' has no quality figures, but '" +
                                           folder.file("q.csv") + "' has");
}

TEST(Summarize, TakesCrlfAndAFinalLineWithoutItsEndAndFilesInAnyOrder) {
    const TempDir folder;
    std::string crlf = Header + Run7;
    // The insertion moves the line feed to at + 1, so the search goes on at at + 2. Starting one
    // byte earlier would find the same line feed again and never end.
    for (std::size_t at = crlf.find('\n'); at != std::string::npos; at = crlf.find('\n', at + 2)) {
        crlf.insert(at, "\r");
    }
    std::ofstream(folder.path() / "a.csv", std::ios::binary) << crlf;
    // Run 8 is followed by run 10, whose last row has no line end. Its fields are complete, so it
    // has to be read like the others.
    std::ofstream(folder.path() / "b.csv", std::ios::binary)
        << Header + Run8.substr(0, Run8.size() - 1) + "\n" + "10,7000,1,0,0,10,100,160\n" +
               "10,7000,2,0,0,20,100,280";
    // The file with the later seconds is named first. Together the files hold 7, 8 and 10, which
    // makes two ranges, 7 to 8 and 10 alone, and 3 runs of 2 blocks make the 6 rows counted at the
    // end.
    const LabRun summary = runLabOn({"summarize", folder.file("b.csv"), folder.file("a.csv")});
    EXPECT_EQ(summary.status, 0) << summary.errors;
    EXPECT_TRUE(summary.out.starts_with(
        "3 runs of 2 test blocks in 2 ranges, start seconds 7 to 10\n(1970-01-01 00:00:07 to "
        "00:00:10 UTC)\n"))
        << summary.out;
    EXPECT_TRUE(summary.out.ends_with("\n6 rows read from 2 files\n")) << summary.out;

    const LabRun twice = runLabOn({"summarize", folder.file("a.csv"), folder.file("a.csv")});
    EXPECT_EQ(firstLine(twice.errors),
              "tictactoe-lab summarize: '" + folder.file("a.csv") + "' is given twice");
    // The link has another path but leads to the same file, so comparing names alone would let its
    // runs in twice. The message gives both names, as neither was repeated.
    fs::create_symlink(folder.path() / "a.csv", folder.path() / "link.csv");
    const LabRun linked = runLabOn({"summarize", folder.file("a.csv"), folder.file("link.csv")});
    EXPECT_EQ(firstLine(linked.errors), "tictactoe-lab summarize: '" + folder.file("a.csv") +
                                            "' and '" + folder.file("link.csv") +
                                            "' are the same file");
    // A run of another length than the first file's first run names that run's file.
    std::ofstream(folder.path() / "c.csv") << Header + "20,7000,1,3,3,10,70,150\n";
    // The number of blocks is fixed by the first run read and holds across files, so the message
    // has to give a file and a line for both runs.
    const LabRun shorter = runLabOn({"summarize", folder.file("a.csv"), folder.file("c.csv")});
    EXPECT_EQ(firstLine(shorter.errors), "tictactoe-lab summarize: " + folder.file("c.csv") +
                                             ":2: the run ends after block 1, but the first run, " +
                                             folder.file("a.csv") + ":2, has 2 blocks");
}

TEST(Summarize, RefusesFilesItCannotReadAndAPictureOverItsInput) {
    const TempDir folder;
    std::ofstream(folder.path() / "a.csv") << Header + Run7;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // These faults concern the command line or the opening of a file, so the messages carry no
    // line number. Standard input can't be rewound, so a second '-' is refused.
    const Case cases[] = {
        {{"summarize"}, "missing FILE"},
        {{"summarize", folder.file("none.csv")},
         "cannot read '" + folder.file("none.csv") + "': No such file or directory"},
        {{"summarize", folder.path().string()},
         "cannot read '" + folder.path().string() + "': Is a directory"},
        {{"summarize", "-", "-"}, "standard input, '-', may be read once"},
        {{"summarize", folder.file("a.csv"), "--svg", folder.file("a.csv")},
         "--svg '" + folder.file("a.csv") + "' is a file to read, '" + folder.file("a.csv") + "'"},
    };
    for (const Case& c : cases) {
        const LabRun refused = runLabOn(c.args);
        EXPECT_EQ(refused.status, 2) << c.message;
        EXPECT_EQ(refused.errors.substr(0, refused.errors.find('\n')),
                  "tictactoe-lab summarize: " + c.message);
    }
    // The refused picture would have gone over a.csv. Finding its text unchanged proves that the
    // check comes before the output is opened, since opening it for writing would already have
    // emptied it.
    EXPECT_EQ(readFile(folder.path() / "a.csv"), Header + Run7);
}

}  // namespace
}  // namespace ttt::lab
