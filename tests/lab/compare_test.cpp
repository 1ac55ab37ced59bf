// compare, in this process on files of a scratch folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/format.h"
#include "study/t_test.h"
#include "support/fixtures.h"
#include "support/lab_fixtures.h"
#include "support/xml.h"

namespace ttt::lab {
namespace {

using support::LabRun;
using support::readFile;
using support::runLabOn;
using support::TempDir;

// Makes a study's CSV in the folder: `runs` runs of 2 blocks from `first`, with more options.
std::string studied(const TempDir& folder, const std::string& name, std::uint32_t first,
                    std::uint32_t runs, std::vector<std::string> more = {}) {
    std::vector<std::string> study = {
        "study", "--runs", std::to_string(runs), "--first", std::to_string(first), "--blocks",
        "2",     "--csv",  folder.file(name)};
    // The extra options follow the fixed ones, so a test can add settings without repeating the
    // common part.
    study.insert(study.end(), more.begin(), more.end());
    const LabRun made = runLabOn(study);
    // EXPECT rather than ASSERT, since an ASSERT can only return from a void function; after a
    // failure the path is still returned and the caller's own checks follow.
    EXPECT_EQ(made.status, 0) << made.errors;
    return folder.file(name);
}

// The final percentage not lost of each run of a CSV, the 7th field of its last block's row.
std::vector<double> finalsOf(const std::string& file) {
    std::istringstream lines(readFile(file));
    std::string line;
    // Drops the header line, whose names are no numbers.
    std::getline(lines, line);
    std::vector<double> finals;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::stringstream row(line);
        for (std::string field; std::getline(row, field, ',');) {
            fields.push_back(field);
        }
        // The third field is the block. studied makes runs of 2 blocks, so block 2 is the last and
        // gives one value for each run, in the order of the rows. The paired test relies on that
        // order to match the runs of two files.
        if (fields[2] == "2") {
            finals.push_back(std::stod(fields[6]));
        }
    }
    return finals;
}

void expectLinesFit(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
}

// A file compared with itself shows two equal groups: no difference, and p = 1.
TEST(Compare, AFileComparedWithItselfShowsNoDifference) {
    const TempDir folder;
    // Six runs from 1767225600 end at second 1767225605. The quality option adds the figures for a
    // random opponent that are checked below.
    const std::string file = studied(folder, "a.csv", 1767225600, 6, {"--quality"});
    const LabRun same = runLabOn({"compare", file, file});
    ASSERT_EQ(same.status, 0) << same.errors;
    EXPECT_NE(same.out.find("  1  " + file +
                            ", the program's settings\n"
                            "     6 runs, start seconds 1767225600 to 1767225605\n"
                            "  2  " +
                            file),
              std::string::npos)
        << same.out;
    EXPECT_NE(same.out.find("  2 - 1, % of test games not lost: +0.00, from +0.00 to +0.00, "
                            "p = 1.0000\n      paired t-test over 6 start seconds\n"),
              std::string::npos)
        << same.out;
    EXPECT_NE(same.out.find("  2 - 1, % a random opponent wins: +0.00, from +0.00 to +0.00, "
                            "p = 1.0000\n"),
              std::string::npos);
    // Each file has 6 runs of 2 blocks, so 12 rows, and reading it twice makes 24.
    EXPECT_TRUE(same.out.ends_with("\n24 rows read from 2 files\n")) << same.out;
    expectLinesFit(same.out);
    // The same bytes every time.
    EXPECT_EQ(runLabOn({"compare", file, file}).out, same.out);
}

// The test suits the design: paired over the same start seconds, Welch's over others, with
// the figures of the t-tests on the runs' final percentages.
TEST(Compare, PairsTheRunsOfTheSameSecondsAndOnlyThem) {
    const TempDir folder;
    const std::string perfect = studied(folder, "perfect.csv", 1767225600, 8);
    const std::string random =
        studied(folder, "random.csv", 1767225600, 8, {"--opponent", "random"});
    // Its seconds, 1767225700 to 1767225704, overlap none of the other files', which leaves no
    // pairs and calls for Welch's test. The group also has 5 runs instead of 8, so the message
    // must give both sizes.
    const std::string later = studied(folder, "later.csv", 1767225700, 5, {"--interval", "90"});
    const LabRun compared = runLabOn({"compare", perfect, random, later});
    ASSERT_EQ(compared.status, 0) << compared.errors;
    // The expected figures come from the same t-test functions, fed from the CSV files. This
    // checks which runs are chosen and how they are paired, not the statistics themselves. Group 1
    // goes first in both calls, to match the sign of "2 - 1" and "3 - 1".
    const study::MeanDifference paired = study::pairedTTest(finalsOf(perfect), finalsOf(random));
    const study::MeanDifference welch = study::welchTTest(finalsOf(perfect), finalsOf(later));
    const auto line = [](const char* group, const study::MeanDifference& d) {
        // The text stops before the p-value, so only the difference and its interval are compared,
        // rounded to two places as in the output.
        return cli::format("  %s - 1, %% of test games not lost: %+.2f, from %+.2f to %+.2f, ",
                           group, d.difference, d.low, d.high);
    };
    EXPECT_NE(compared.out.find(line("2", paired)), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("paired t-test over 8 start seconds"), std::string::npos);
    EXPECT_NE(compared.out.find(line("3", welch)), std::string::npos) << compared.out;
    EXPECT_NE(compared.out.find("Welch's t-test of 8 and 5 runs"), std::string::npos);
    // A group's label names just the setting that departs from the program's own: the opponent
    // here, the interval in the next check.
    EXPECT_NE(compared.out.find("  2  " + random + ", opponent random\n"), std::string::npos);
    EXPECT_NE(compared.out.find("  3  " + later + ", interval 90\n"), std::string::npos);
    expectLinesFit(compared.out);
}

// --by joins the shards of one setting across files, and names the groups by it.
TEST(Compare, ByJoinsTheFilesOfOneSetting) {
    const TempDir folder;
    const std::string first = studied(folder, "p1.csv", 1767225600, 3);
    // The second shard starts where the first ends: 1767225600 to 1767225602, then 1767225603 to
    // 1767225605. Together they cover the same 6 seconds as the random file, so the joined group
    // can be paired with it.
    const std::string second = studied(folder, "p2.csv", 1767225603, 3);
    const std::string random = studied(folder, "r.csv", 1767225600, 6, {"--opponent", "random"});
    // The random file stands between the two shards, so the join cannot depend on their being
    // neighbours. The perfect group is still number 1, as it appears first.
    const LabRun by = runLabOn({"compare", first, random, second, "--by", "opponent"});
    ASSERT_EQ(by.status, 0) << by.errors;
    EXPECT_NE(by.out.find("  1  opponent perfect\n     6 runs, start seconds 1767225600 to "
                          "1767225605\n  2  opponent random\n"),
              std::string::npos)
        << by.out;
    EXPECT_NE(by.out.find("paired t-test over 6 start seconds"), std::string::npos);
    // Without --by, each file is a group of its own.
    EXPECT_NE(runLabOn({"compare", first, random, second}).out.find("Comparing 3 groups"),
              std::string::npos);
}

TEST(Compare, RefusesWhatItCannotCompare) {
    const TempDir folder;
    const std::string plain = studied(folder, "plain.csv", 7, 2);
    const std::string longer = folder.file("longer.csv");
    ASSERT_EQ(
        runLabOn({"study", "--runs", "2", "--first", "9", "--blocks", "3", "--csv", longer}).status,
        0);
    const std::string judged = studied(folder, "judged.csv", 7, 2, {"--quality"});
    // Differs from the plain file in both opponent and attempts, so it can form the second group
    // under --by with either setting.
    const std::string other =
        studied(folder, "other.csv", 7, 2, {"--opponent", "random", "--attempts", "500"});
    // Runs at seconds 8 and 9, while the plain file has 7 and 8. Grouped by attempts, both files
    // fall into the group of 8000, where second 8 then appears twice.
    const std::string again = studied(folder, "again.csv", 8, 2);
    // Has the plain file's opponent but other attempts. Grouping by opponent would therefore mix
    // two settings in one group, which is refused.
    const std::string fewer = studied(folder, "fewer.csv", 7, 2, {"--attempts", "500"});
    struct Case {
        // The arguments after the word compare; an empty list gives the command no file at all.
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{plain}, "compare needs two groups of runs at least, but the runs are all of " + plain},
        {{plain, longer},
         "longer.csv:4: block 3, but the first run, " + plain + ":2, has 2 blocks"},
        {{plain, judged}, "'" + judged + "' has quality figures, but '" + plain + "' has not"},
        {{plain, other, fewer, "--by", "opponent"},
         "fewer.csv:2: a run of attempts 500, but the group of opponent perfect began at " + plain +
             ":2 with the program's settings; --by groups runs that differ in that "
             "setting only"},
        {{plain, again, other, "--by", "attempts"},
         "start second 8 stands twice in the group of attempts 8000"},
        {{"-", "-"}, "standard input, '-', may be read once"},
        {{plain, other, "--svg", plain}, "--svg '" + plain + "' is a file to read"},
        {{plain, other, "--by", "colour"}, "'--by' must be opponent, attempts or interval"},
        {{}, "missing FILE"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"compare"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const LabRun refused = runLabOn(args);
        // Each refusal must leave standard output empty, so that nothing half done reaches a
        // reader of the results. The message is searched for rather than matched whole, because
        // the paths around it change with the scratch folder.
        EXPECT_EQ(refused.status, 2) << c.message;
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.errors.find(c.message), std::string::npos) << refused.errors;
    }
}

// The picture is well-formed, with a band and a median curve for each group in colours
// of its own, and a legend that names the groups.
TEST(Compare, DrawsEachGroupsMedianAndBand) {
    const TempDir folder;
    const std::string perfect = studied(folder, "p.csv", 1767225600, 4, {"--quality"});
    // Both files need the quality figures: they supply the random-wins curves, and a file that has
    // them is not compared with one that has not.
    const std::string mixed =
        studied(folder, "m.csv", 1767225600, 4, {"--quality", "--opponent", "mixed:50"});
    // With "-" the picture takes standard output, so the text of the comparison goes to standard
    // error.
    const LabRun drawn = runLabOn({"compare", perfect, mixed, "--svg", "-"});
    ASSERT_EQ(drawn.status, 0) << drawn.errors;
    // xmlProblem returns an empty string when it finds nothing wrong.
    EXPECT_EQ(support::xmlProblem(drawn.out), "");
    EXPECT_NE(drawn.errors.find("Comparing 2 groups"), std::string::npos) << "the text aside";
    for (const char* element :
         {"not-lost-band", "not-lost-median", "random-wins-band", "random-wins-median"}) {
        // Two groups, so each kind of band and curve must occur exactly twice; a further mention
        // of the name anywhere in the picture would also fail.
        EXPECT_EQ(support::occurrences(drawn.out, element), 2u) << element;
    }
    EXPECT_NE(drawn.out.find("stroke=\"#0072b2\""), std::string::npos);
    EXPECT_NE(drawn.out.find("stroke=\"#e69f00\""), std::string::npos);
    EXPECT_NE(drawn.out.find("m.csv, opponent mixed:50"), std::string::npos);
}

}  // namespace
}  // namespace ttt::lab
