/*
 * Commands are run through runLabWith, and each run is judged by its exit status and by the text
 * that comes back as out, errors and terminal. Some expectations pin exact wording and figures,
 * which works because a learner follows entirely from its start second, its number of blocks and
 * its settings. Others ask for the same learner through two commands, such as study and evaluate,
 * and require the figures to agree. Prose that the lab wraps is flattened to one line before it is
 * searched, since a phrase may be broken anywhere. Tests share no runs, so each can be run alone.
 */
#include "lab/lab.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/lab_fixtures.h"
#include "support/xml.h"

namespace ttt::lab {
namespace {

using support::firstLine;
using support::LabRun;
using support::runLabWith;

// A setting whose clock reads `now`, with the other fields left at their defaults. A study without
// --first starts at the clock, so fixing it makes such a run repeatable; a negative second is
// accepted, to try a clock that no start second can match.
support::LabSetting atSecond(std::time_t now) {
    support::LabSetting setting;
    setting.now = now;
    return setting;
}

// Only the terminal flag departs from the defaults, so a run with this setting can be compared
// with a plain one, and a difference comes from the terminal alone.
support::LabSetting onATerminal() {
    support::LabSetting setting;
    setting.terminal = true;
    return setting;
}

// Every line of `text` fits the terminal.
// Every line fits the terminal, and none ends in a blank.
void expectLinesFit(const std::string& text) {
    // The size is counted in bytes, so a character outside ASCII would weigh more than the one
    // column it fills. Exactly 80 is accepted, and empty lines pass both checks. The expectations
    // do not stop the loop, so one run reports each offending line.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        EXPECT_FALSE(line.ends_with(' ')) << "'" << line << "'";
    }
}

// A request for help after a command wins over the words around it: `study --help extra` prints
// help, though study refuses a stray argument otherwise. After a leading --help the words are
// still checked, and the next test has `--help study extra` refused.
TEST(Lab, HelpComesForTheLabOrForTheCommandNamed) {
    struct Case {
        std::vector<std::string_view> args;
        std::string usage;  // the first line of the help
    };
    // A usage here need only be the beginning of the line printed, so options can be added at the
    // end of a synopsis without touching this table.
    const Case cases[] = {
        {{"--help"}, "Usage: tictactoe-lab COMMAND [OPTIONS]"},
        {{"-h"}, "Usage: tictactoe-lab COMMAND [OPTIONS]"},
        {{"--help", "study"},
         "Usage: tictactoe-lab study [--runs N] [--first SECOND] [--blocks B]"},
        {{"study", "--help", "extra"},
         "Usage: tictactoe-lab study [--runs N] [--first SECOND] [--blocks B]"},
        {{"-h", "replay"}, "Usage: tictactoe-lab replay SECOND [--pace MS]"},
        {{"replay", "--pace", "x", "-h"}, "Usage: tictactoe-lab replay SECOND [--pace MS]"},
        {{"help"}, "Usage: tictactoe-lab COMMAND [OPTIONS]"},
        {{"help", "explain"}, "Usage: tictactoe-lab explain SECOND [--blocks B]"},
    };
    for (const Case& c : cases) {
        const LabRun run = runLabWith(c.args);
        EXPECT_EQ(run.status, 0) << c.args.front();
        EXPECT_EQ(run.errors, "");
        EXPECT_TRUE(firstLine(run.out).starts_with(c.usage)) << run.out;
        expectLinesFit(run.out);
    }
    // The table compares first lines only; this compares the whole page reached by both ways of
    // asking.
    EXPECT_EQ(runLabWith({"help", "study"}).out, runLabWith({"study", "--help"}).out);
}

// A refusal has three marks: status 2, nothing on standard output, and exactly two lines on
// standard error, the reason and the hint.
TEST(Lab, RefusesALineItCannotRunWithAHintToTheRightHelp) {
    struct Case {
        std::vector<std::string_view> args;
        std::string message;
        // The words put before --help in the second line: the program alone while no valid command
        // is known, the program and the command once one is.
        std::string hint;
    };
    // Start seconds end at 4294967295, the largest 32-bit number. From that second, 2 runs would
    // need 4294967296; from the clock's 4294967000 there is room for 296 runs, so 1000 are too
    // many. The last case passes control characters, which must come back spelled out as \e and
    // \x07, or the message would make the terminal obey them.
    const Case cases[] = {
        {{}, "tictactoe-lab: no command given", "tictactoe-lab"},
        {{"studdy"},
         "tictactoe-lab: unknown command 'studdy'; did you mean 'study'?",
         "tictactoe-lab"},
        {{"--runs", "5"},
         "tictactoe-lab: unknown option '--runs' (a command comes first)",
         "tictactoe-lab"},
        {{"--help", "bogus"}, "tictactoe-lab: unknown command 'bogus'", "tictactoe-lab"},
        {{"--help", "study", "extra"},
         "tictactoe-lab: unexpected argument 'extra'",
         "tictactoe-lab"},
        {{"replay", "5", "-x"},
         "tictactoe-lab replay: unknown option '-x'",
         "tictactoe-lab replay"},
        {{"replay", "5", "6"},
         "tictactoe-lab replay: unexpected argument '6'",
         "tictactoe-lab replay"},
        {{"replay"}, "tictactoe-lab replay: missing SECOND", "tictactoe-lab replay"},
        {{"study", "5"}, "tictactoe-lab study: unexpected argument '5'", "tictactoe-lab study"},
        {{"study", "--first", "4294967295", "--runs", "2"},
         "tictactoe-lab study: from --first 4294967295, 2 runs end past 4294967295",
         "tictactoe-lab study"},
        {{"study", "--runs", "1000"},
         "tictactoe-lab study: from the clock's 4294967000, 1000 runs end past 4294967295",
         "tictactoe-lab study"},
        {{"study", "\x1b]0;x\x07"},
         "tictactoe-lab study: unexpected argument '\\e]0;x\\x07'",
         "tictactoe-lab study"},
    };
    for (const Case& c : cases) {
        // The clock is fixed for the case of 1000 runs without --first, whose message quotes it.
        const LabRun run = runLabWith(c.args, atSecond(4294967000));
        EXPECT_EQ(run.status, 2) << c.message;
        EXPECT_EQ(run.out, "");
        // Equality over the whole text also rules out a second complaint or a partial summary
        // after the first error.
        EXPECT_EQ(run.errors, c.message + "\nTry '" + c.hint + " --help' for more information.\n");
        EXPECT_LE(firstLine(run.errors).size(), 80u) << c.message;
    }
    // Second -1 lies before the first start second, 0, so the clock cannot stand in for --first
    // and the user has to give one.
    const LabRun outside = runLabWith({"study"}, atSecond(-1));
    EXPECT_EQ(firstLine(outside.errors),
              "tictactoe-lab study: the clock lies outside the start seconds; give --first");
}

// The text is matched up to the blank before the version itself, so a new version does not break
// the test.
TEST(Lab, TheVersionNamesTheProject) {
    const LabRun run = runLabWith({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("tictactoe-lab (tictactoe-learner) ")) << run.out;
}

TEST(Lab, ExplainShowsWhichLearnerItsGamesNowAndItsPolicy) {
    // No --blocks is given, so the heading's 10 test blocks also pin the default.
    const LabRun run = runLabWith({"explain", "1767225600"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(
        run.out.starts_with("The learner of start second 1767225600 (2026-01-01 00:00:00 UTC)\n"
                            "after 10 test blocks: "))
        << run.out;
    EXPECT_NE(run.out.find(" features, and "), std::string::npos);
    EXPECT_NE(run.out.find(" % of its 100 test games not lost.\n"), std::string::npos);
    EXPECT_NE(run.out.find("\nA score is a cell's best plus its worst evidence"),
              std::string::npos);
    EXPECT_NE(run.out.find("\n  after C b2    1 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  .../.C./...   2 "), std::string::npos);
    EXPECT_NE(run.out.find("\n  Moves: b2 "), std::string::npos) << "the teacher's opening";
    EXPECT_NE(run.out.find("\n  .../.../...   2 "), std::string::npos);
    const std::size_t policy = run.out.find("Its policy.");
    // The test must stop here if the heading is missing, because substr throws when its start lies
    // past the end of the text.
    ASSERT_NE(policy, std::string::npos);
    // The 400 characters are a window on the start of the section; substr shortens it by itself if
    // less text is left. Line ends become blanks so that the phrase is found wherever it was
    // wrapped.
    std::string said = run.out.substr(policy, 400);
    std::replace(said.begin(), said.end(), '\n', ' ');
    EXPECT_NE(said.find("can reach 223 positions,"), std::string::npos) << said;
    expectLinesFit(run.out);
    EXPECT_LE(support::occurrences(run.out, "\n"), 72u) << "a page a person reads at once";

    // --all lists every error of the three kinds that the policy counts.
    const LabRun all = runLabWith({"explain", "1767225600", "--all"});
    std::string allSaid = all.out.substr(all.out.find("Its policy."));
    std::replace(allSaid.begin(), allSaid.end(), '\n', ' ');
    // Reads the number that stands just before `words`, which begin with a blank. In "on 12 it
    // misses a win," the match starts at the blank after 12; searching backwards from two
    // characters earlier finds the blank before 12, and the text between the two is the number. It
    // works for one digit as well, where the search starts on that blank itself.
    const auto countBefore = [&](const std::string& words) {
        const std::size_t end = allSaid.find(words);
        EXPECT_NE(end, std::string::npos) << words;
        const std::size_t start = allSaid.rfind(' ', end - 2) + 1;
        return std::stoul(allSaid.substr(start, end - start));
    };
    // The listing has one "takes" line for each error, so their number must equal the sum of the
    // three counts in the prose, whatever the learner's errors are.
    EXPECT_EQ(support::occurrences(all.out, "  takes "),
              countBefore(" of them its move throws away a draw") +
                  countBefore(" it misses a win,") + countBefore(" it throws a draw away."));
    expectLinesFit(all.out);
}

// A learner whose test games are all drawn, judged against every opponent: it loses
// 43.1 % to a random one, any opponent beats it in three moves, and it errs on 201 of the
// 455 positions it can meet. explain says so in its heading.
// The program's settings given explicitly make the program's runs, byte for byte, in every
// command that makes runs; other settings make other runs, and the headings say which.
TEST(Lab, TheProgramsSettingsGivenExplicitlyChangeNothing) {
    // The opponent is written mixed:0 on purpose: evaluate names its default opponent perfect in
    // its CSV, so this also checks that the two spellings give the same runs and the same text.
    const std::vector<std::string_view> explicitly = {"--opponent", "mixed:0",    "--attempts",
                                                      "8000",       "--interval", "120"};
    // With --csv - the study's rows go to standard output and its summary to standard error, which
    // is why both streams are compared below.
    const std::vector<std::vector<std::string_view>> commands = {
        {"study", "--runs", "3", "--first", "1767225600", "--blocks", "2", "--csv", "-"},
        {"replay", "1767225702"},
        {"evaluate", "1767225619", "--blocks", "3"},
        {"explain", "1767225619", "--blocks", "2"},
    };
    for (const auto& command : commands) {
        std::vector<std::string_view> given = command;
        // The settings go after the command's own words, because a command has to come first on
        // the line.
        given.insert(given.end(), explicitly.begin(), explicitly.end());
        const LabRun plain = runLabWith(command);
        const LabRun same = runLabWith(given);
        // Without this stop, two runs that failed alike would count as equal.
        ASSERT_EQ(plain.status, 0) << plain.errors;
        EXPECT_EQ(same.out, plain.out) << command.front();
        // The study's summary, up to its line of timing.
        EXPECT_EQ(support::withoutLastLine(same.errors), support::withoutLastLine(plain.errors))
            << command.front();
        std::vector<std::string_view> other = command;
        // Attempts are left alone here; a different opponent and interval are enough to require
        // different output from each of the commands.
        other.insert(other.end(), {"--opponent", "random", "--interval", "90"});
        const LabRun variant = runLabWith(other);
        ASSERT_EQ(variant.status, 0) << variant.errors;
        EXPECT_NE(variant.out, plain.out) << command.front();
    }
    // The heading names the opponent, the one setting that was changed, and does not mention
    // attempts or interval.
    const LabRun heading =
        runLabWith({"evaluate", "1767225619", "--blocks", "3", "--opponent", "mixed:30"});
    EXPECT_NE(heading.out.find("after 3 test blocks (opponent mixed:30):"), std::string::npos)
        << heading.out;
}

TEST(Lab, EvaluateJudgesTheLearnerAgainstEveryOpponent) {
    const LabRun run = runLabWith({"evaluate", "1767225619"});
    EXPECT_EQ(run.status, 0) << run.errors;
    // The three shares are wins, draws and losses, in the order of the CSV's random_win,
    // random_draw and random_loss. Each is rounded by itself, so a row need not add up to 100: the
    // random mover's 43.7, 12.7 and 43.7 make 100.1.
    EXPECT_NE(run.out.find("\n  the learner, both             36.9 %   20.0 %   43.1 %\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n  a random mover, both          43.7 %   12.7 %   43.7 %\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("\n  a perfect player, both        90.1 %    9.9 %    0.0 %\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("When it opens, an opponent beats it in 3 of the opponent's moves: "),
              std::string::npos);
    EXPECT_NE(run.out.find("When C opens, an opponent beats it in 3 of the opponent's moves: "),
              std::string::npos);
    EXPECT_NE(
        run.out.find("\n  it misses a win on 129 and throws a draw away on 72, 201 in all.\n"),
        std::string::npos);
    expectLinesFit(run.out);

    const LabRun listed = runLabWith({"evaluate", "1767225619", "--list"});
    EXPECT_NE(listed.out.find("\nIt misses a win on these 129 positions, fewest marks first:\n"),
              std::string::npos);
    EXPECT_NE(listed.out.find("\nIt throws a draw away on these 72 positions, fewest marks "
                              "first:\n"),
              std::string::npos);
    // 129 missed wins and 72 draws thrown away make 201 lines, so a position is listed once under
    // its one kind of error.
    EXPECT_EQ(support::occurrences(listed.out, "  takes "), 201u);
    expectLinesFit(listed.out);

    const LabRun csv = runLabWith({"evaluate", "1767225619", "--csv", "-"});
    // The row repeats the figures of the text above: 455 positions reached, 129 and 72 errors, the
    // three shares of the row for both openings, and beaten in 3 moves. The percentages keep their
    // single decimal and carry no sign.
    EXPECT_EQ(csv.out,
              "start_second,subjects,block,opponent,attempts,interval,reached,missed_wins,"
              "thrown_draws,random_win,random_draw,random_loss,beaten_in\n"
              "1767225619,7588,10,perfect,8000,120,455,129,72,36.9,20.0,43.1,3\n");
    const LabRun other = runLabWith({"evaluate", "1767225600", "--blocks", "2", "--opponent",
                                     "random", "--interval", "90", "--csv", "-"});
    EXPECT_TRUE(other.out.find("\n1767225600,") != std::string::npos &&
                other.out.find(",2,random,8000,90,") != std::string::npos)
        << other.out;

    // A share that lies halfway between two tenths, 18.75 %, is rounded to the even one.
    const LabRun tie = runLabWith({"evaluate", "1767225613"});
    // 18.75 is 187.5 tenths, between 187 and 188; the even one is 188, printed as 18.8. Draws and
    // losses both have this share, so the printed row adds up to 100.1.
    EXPECT_NE(tie.out.find("\n  the learner, when it opens    62.5 %   18.8 %   18.8 %\n"),
              std::string::npos)
        << tie.out;

    const LabRun explained = runLabWith({"explain", "1767225619"});
    // The heading ends at the first blank line. Its loss share, moves to a defeat and error count
    // must be those that evaluate gave for the same second above.
    std::string heading = explained.out.substr(0, explained.out.find("\n\n"));
    std::replace(heading.begin(), heading.end(), '\n', ' ');
    EXPECT_NE(heading.find("Against a random opponent it loses 43.1 % of its games; it is "
                           "beaten in 3 of the opponent's moves from either opening; it errs on "
                           "201 of the 455 positions it can reach against some opponent "
                           "(tictactoe-lab evaluate 1767225619)."),
              std::string::npos)
        << heading;
}

// The figures of study --quality at a block's close are those of evaluate for the learner
// after that many blocks.
TEST(Lab, AStudyOfQualityJudgesEachBlockAsEvaluateDoes) {
    // The CSV takes standard output, so the summary checked at the end is found in errors.
    const LabRun study = runLabWith({"study", "--runs", "2", "--first", "1767225700", "--blocks",
                                     "3", "--quality", "--csv", "-"});
    ASSERT_EQ(study.status, 0) << study.errors;
    std::istringstream rows(study.out);
    std::string header;
    std::getline(rows, header);
    EXPECT_TRUE(header.ends_with(
        ",cycles,opponent,attempts,interval,study_first,study_runs,study_shards,reached,"
        "missed_wins,thrown_draws,random_win,random_draw,random_loss,beaten_in"));
    for (std::string row; std::getline(rows, row);) {
        const std::string second = row.substr(0, row.find(','));
        std::string block = row;
        for (int comma = 0; comma < 2; ++comma) {
            // Each pass cuts the text up to and including its first comma. From
            // "1767225700,7000,2,5" two passes leave "2,5", and the cut after the loop leaves the
            // block, "2".
            block = block.substr(block.find(',') + 1);
        }
        block = block.substr(0, block.find(','));
        const LabRun evaluated = runLabWith({"evaluate", second, "--blocks", block, "--csv", "-"});
        // The learner's columns: its second, pool and block, its settings, and its figures
        // after the study's.
        std::vector<std::string> fields;
        std::stringstream split(row);
        for (std::string field; std::getline(split, field, ',');) {
            fields.push_back(field);
        }
        std::string learnersRow;
        for (std::size_t f = 0; f < fields.size(); ++f) {
            // Counting from 0, fields 0 to 2 are second, subjects and block, 8 to 10 are opponent,
            // attempts and interval, and 14 onwards are the figures from reached to beaten_in.
            // Left out are 3 to 7, the study's own score and cycles, and 11 to 13, which describe
            // the study. A new column in study's CSV shifts these numbers.
            if (f < 3 || (f >= 8 && f < 11) || f >= 14) {
                learnersRow += (learnersRow.empty() ? "" : ",") + fields[f];
            }
        }
        // What follows evaluate's header must be this one row and its line end, nothing more.
        EXPECT_EQ(evaluated.out.substr(evaluated.out.find('\n') + 1), learnersRow + "\n") << row;
    }
    // The summary tells how often a random opponent wins, block by block.
    EXPECT_NE(study.errors.find("% of games that a random opponent wins, across runs"),
              std::string::npos)
        << study.errors;
    expectLinesFit(study.errors);
}

// The timeline's row of block b holds what evaluate says of the learner after b blocks,
// and the greedy move's answers to the two openings of a test block then.
TEST(Lab, ExplainsTimelineJudgesEachBlockAsEvaluateDoes) {
    const LabRun run = runLabWith({"explain", "1767225702", "--timeline", "--blocks", "4"});
    ASSERT_EQ(run.status, 0) << run.errors;
    expectLinesFit(run.out);
    // The added 1 steps over the line end that the search begins with, so the table's header is
    // the first line read.
    std::istringstream lines(run.out.substr(run.out.find("\nblock  not lost") + 1));
    std::string header;
    std::getline(lines, header);
    int block = 0;
    // Each line after the header is taken for a row, which needs the table to be the last thing
    // printed.
    for (std::string row; std::getline(lines, row);) {
        ++block;
        std::istringstream fields(row);
        std::string number, score, percent, losses, random, percentRandom, beaten, missed, thrown,
            answer, opening;
        // Extraction splits at blanks, so a word set apart from its number takes a variable of its
        // own. Those that are not compared below still have to be read, to keep the later ones in
        // step.
        fields >> number >> score >> percent >> losses >> random >> percentRandom >> beaten >>
            missed >> thrown >> answer >> opening;
        const LabRun evaluated =
            runLabWith({"evaluate", "1767225702", "--blocks", std::to_string(block), "--csv", "-"});
        std::istringstream csv(evaluated.out.substr(evaluated.out.find('\n') + 1));
        // The six columns skipped are the second, subjects, block, opponent, attempts and
        // interval; the next one is reached.
        for (int learnersColumns = 0; learnersColumns < 6; ++learnersColumns) {
            std::string skipped;
            std::getline(csv, skipped, ',');
        }
        std::string reached, csvMissed, csvThrown, win, draw, loss, beatenIn;
        std::getline(csv, reached, ',');
        std::getline(csv, csvMissed, ',');
        std::getline(csv, csvThrown, ',');
        std::getline(csv, win, ',');
        std::getline(csv, draw, ',');
        std::getline(csv, loss, ',');
        // The last field runs to the end of the line and is empty when no opponent beats the
        // learner, a case that the timeline words as "never".
        std::getline(csv, beatenIn);
        EXPECT_EQ(missed, csvMissed) << row;
        EXPECT_EQ(thrown, csvThrown) << row;
        EXPECT_EQ(random, loss) << row;
        EXPECT_EQ(beaten, beatenIn.empty() ? "never" : beatenIn) << row;
        // The answers are the greedy move's, as explain's games take them.
        const LabRun explained =
            runLabWith({"explain", "1767225702", "--blocks", std::to_string(block)});
        // The teacher opens at b2, so the learner's answer is the second move of that game. Two
        // characters are a cell's whole name, and anything attached to it in the table is dropped.
        EXPECT_NE(explained.out.find("\n  Moves: b2 " + answer.substr(0, 2) + " "),
                  std::string::npos)
            << row;
        // In the other game the learner opens, so its cell comes first after "Moves:".
        EXPECT_NE(explained.out.find("\n  Moves: " + opening.substr(0, 2) + " "), std::string::npos)
            << row;
    }
    // Catches a missing row, and also text after the table, since that would have been counted as
    // rows.
    EXPECT_EQ(block, 4);
}

// --svg draws the games, or with --timeline the curves, into its file, and the text goes
// where it goes without; a picture on standard output sends the text to standard error.
TEST(Lab, ExplainDrawsItsGamesOrItsTimelineIntoTheFileOfSvg) {
    const support::TempDir folder;
    const std::string games = (folder.path() / "games.svg").string();
    const LabRun plain = runLabWith({"explain", "7", "--blocks", "2"});
    const LabRun drawn = runLabWith({"explain", "7", "--blocks", "2", "--svg", games});
    EXPECT_EQ(drawn.status, 0) << drawn.errors;
    // The drawing is extra: asking for it must not change a byte of the text.
    EXPECT_EQ(drawn.out, plain.out);
    EXPECT_EQ(support::xmlProblem(support::readFile(games)), "");
    EXPECT_NE(support::readFile(games).find("Why the learner of start second 7 moves"),
              std::string::npos);

    // Standard output can hold only one document, so the text has to move away or the SVG could
    // not be parsed.
    const LabRun toOutput =
        runLabWith({"explain", "7", "--blocks", "2", "--timeline", "--svg", "-"});
    EXPECT_EQ(toOutput.status, 0) << toOutput.errors;
    EXPECT_TRUE(toOutput.out.starts_with("<?xml")) << toOutput.out;
    EXPECT_NE(toOutput.out.find("How the learner of start second 7 got there"), std::string::npos);
    EXPECT_NE(toOutput.errors.find("\nblock  not lost"), std::string::npos) << toOutput.errors;
}

// One subject: what it means on the board, where it holds, and its records on every cell;
// its formula as the pool built it only with --tree; a subject beyond the learner's pool is
// refused with the pool's range.
TEST(Lab, ExplainOfASubjectShowsWhatItMeansWhereItHoldsAndItsRecords) {
    // The subject's meaning is pinned for the learner of second 7; with another start second,
    // number 4 may be another feature.
    const LabRun run = runLabWith({"explain", "7", "--blocks", "1", "--subject", "4"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.out.find("\nSubject #4 of its pool, a feature of the board"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\nExactly: it holds where b2 is empty.\nIn short: b2=.\n"),
              std::string::npos)
        << run.out;
    // b2 is empty on the positions with no mark there.
    EXPECT_NE(run.out.find("It holds on 1883 of the 4520 positions"), std::string::npos) << run.out;
    for (const char* cell : {"\na1 ", "\nb2 ", "\nc3 "}) {
        EXPECT_NE(run.out.find(cell), std::string::npos) << cell;
    }
    EXPECT_EQ(run.out.find("As the pool built it"), std::string::npos);
    expectLinesFit(run.out);
    const LabRun tree = runLabWith({"explain", "7", "--blocks", "1", "--subject", "4", "--tree"});
    EXPECT_NE(tree.out.find("\nAs the pool built it: b2=.\n"), std::string::npos) << tree.out;
    // Subjects are numbered from 0, so the last one is one below the pool's size, and 8026 lies
    // past the end of this pool. The upper bound in the message is left unchecked.
    const LabRun beyond = runLabWith({"explain", "7", "--blocks", "1", "--subject", "8026"});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_TRUE(beyond.errors.starts_with(
        "tictactoe-lab explain: --subject 8026 lies outside the pool's 0 to "))
        << beyond.errors;
}

// A position on one screen by default: its scores, and the evidence of the cell taken and
// the runner-up in the cells that settle it; at length with --top, every cell's evidence.
TEST(Lab, ExplainOfABoardShowsItsEvidenceOnOneScreenOrAtLength) {
    // A board is written row by row with a slash between rows and a dot for an empty cell. Here C
    // stands on a1 and A on b2, which leaves seven cells to score.
    const LabRun page = runLabWith({"explain", "7", "--blocks", "2", "--board", "C../.A./..."});
    EXPECT_EQ(page.status, 0) << page.errors;
    EXPECT_NE(page.out.find("\nThe position C../.A./..., the learner to move"), std::string::npos);
    EXPECT_NE(page.out.find("\nIt takes "), std::string::npos) << page.out;
    // One mention belongs to the cell taken and one to the runner-up.
    EXPECT_EQ(support::occurrences(page.out, "which settles it)"), 2u) << page.out;
    EXPECT_LE(support::occurrences(page.out, "\n"), 24u);
    EXPECT_EQ(page.out.find(": score "), std::string::npos) << "no cell at length";
    expectLinesFit(page.out);

    const LabRun run =
        runLabWith({"explain", "7", "--blocks", "2", "--board", "C../.A./...", "--top", "2"});
    EXPECT_EQ(run.status, 0) << run.errors;
    for (const char* cell : {"b1", "c1", "a2", "c2", "a3", "b3", "c3", "a1", "b2"}) {
        // The name is wrapped in a string_view because == between two char pointers would compare
        // addresses, not letters.
        const bool empty = std::string_view(cell) != "a1" && std::string_view(cell) != "b2";
        // Tests both directions at once: each empty cell has its section, and the two occupied
        // ones have none.
        EXPECT_EQ(run.out.find("\n" + std::string(cell) + ": score ") != std::string::npos, empty)
            << cell;
    }
    EXPECT_EQ(support::occurrences(run.out, "\n  best     #"), 7u) << "one best list a cell";
    // --top 2 gives two best and two worst records for each of the seven empty cells, 28 lines in
    // all.
    EXPECT_EQ(support::occurrences(run.out, " of the 4520 positions it can face ("), 7u * 4)
        << "two best and two worst records a cell";
    EXPECT_NE(run.out.find("Each feature is a subject of its pool"), std::string::npos)
        << "the terms defined";
    EXPECT_EQ(run.out.find("as built: "), std::string::npos);
    expectLinesFit(run.out);
    // Without --top, --all gives one best and one worst record a cell, 14 in all, and each of them
    // also shows its formula as built.
    const LabRun all = runLabWith(
        {"explain", "7", "--blocks", "2", "--board", "C../.A./...", "--all", "--depth", "2"});
    EXPECT_EQ(support::occurrences(all.out, "\n  best     #"), 7u);
    EXPECT_EQ(support::occurrences(all.out, " of the 4520 positions it can face ("), 7u * 2);
    EXPECT_EQ(support::occurrences(all.out, "as built: "), 7u * 2);
}

TEST(Lab, AStudyUsesNoMoreThreadsThanRunsAndStartsAtTheClock) {
    // Eight jobs are asked for but two runs can occupy only two threads. With no --first, the runs
    // start at the setting's default clock, 1767225600, and take consecutive seconds.
    const LabRun run = runLabWith({"study", "--runs", "2", "--blocks", "1", "--jobs", "8"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(firstLine(run.out), "2 runs of 1 test block, start seconds 1767225600 to 1767225601");
    EXPECT_NE(run.out.find(" s on 2 threads, "), std::string::npos) << run.out;
    const LabRun byDefault = runLabWith({"study", "--runs", "1", "--blocks", "1"});
    EXPECT_NE(byDefault.out.find(" s on 1 thread, "), std::string::npos) << byDefault.out;
}

TEST(Lab, AStudyLeavesTheProcessAsItFoundIt) {
    struct sigaction before {};
    ::sigaction(SIGINT, nullptr, &before);
    // umask sets a mask and returns the former one, which is kept for restoring. 027 is set first
    // so that a study that put back some usual mask, and not the one it found, would be noticed.
    const mode_t mask = ::umask(027);
    const LabRun run = runLabWith({"study", "--runs", "2", "--first", "0", "--blocks", "1"});
    // An expectation that lets the test go on, since leaving here would keep mask 027 for the
    // tests that follow.
    EXPECT_EQ(run.status, 0);
    struct sigaction after {};
    ::sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "Ctrl-C is the process's own again";
    // The mask cannot be read without setting it, so this one call restores the original and
    // returns the value to check.
    EXPECT_EQ(::umask(mask), 027) << "the file-creation mask is untouched";
}

TEST(Lab, TheProgressLineIsDrawnOnlyOnATerminalAndClearedBeforeTheSummary) {
    const std::vector<std::string_view> args = {"study",    "--runs", "3",      "--first", "0",
                                                "--blocks", "1",      "--jobs", "1"};
    const LabRun quiet = runLabWith(args);
    EXPECT_EQ(quiet.errors, "");
    EXPECT_EQ(quiet.terminal, "");

    const LabRun shown = runLabWith(args, onATerminal());
    // The expected text is the quiet run's summary without its last line, followed by the last
    // line of the shown run. Searching back from size - 2 skips the final line end: in "ab\ncd\n",
    // of size 6, the search from 4 finds the line end at 2, and the last line starts at 3.
    EXPECT_EQ(shown.out, quiet.out.substr(0, quiet.out.rfind('\n', quiet.out.size() - 2) + 1) +
                             shown.out.substr(shown.out.rfind('\n', shown.out.size() - 2) + 1))
        << "the summary is the same but for its timing";
    // Each drawing begins with a carriage return, so it overwrites the one before and the progress
    // stays on one line. The first appears before any run has ended.
    EXPECT_TRUE(shown.terminal.starts_with("\r0 of 3 runs [......")) << shown.terminal;
    EXPECT_NE(shown.terminal.find("\r3 of 3 runs [##############################] "),
              std::string::npos)
        << shown.terminal;
    // ESC [K erases from the cursor to the end of the line. The first removes what a longer
    // drawing left behind; the return and the second then wipe the whole line, so the summary
    // starts on an empty one.
    EXPECT_TRUE(shown.terminal.ends_with("\x1b[K\r\x1b[K")) << "cleared at the end";
}

}  // namespace
}  // namespace ttt::lab
