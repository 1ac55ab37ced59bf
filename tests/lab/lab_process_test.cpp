// Runs the built lab as a separate process, the way a user's shell would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/child.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "support/screen.h"

namespace ttt {
namespace {

using support::firstLine;
using support::readFile;
using support::runShell;
using support::ShellRun;
using support::TempDir;

namespace fs = std::filesystem;

// The names in a folder, the shell's own files left out.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    // The iterator visits one level only, so a subfolder counts as a single name and what lies
    // inside it is not listed.
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no set order. Sorting lets the tests compare the
    // result with a literal list such as {"c.csv", "out.svg"}.
    std::sort(names.begin(), names.end());
    return names;
}

// Each row is run in a shell as one command line. Its message is looked for in the first line of
// standard error and its hint anywhere in standard error, so a row may give just a telling part of
// either text.
TEST(LabProcess, BadCommandLinesExitWithTwoAMessageAndAHintAndWriteNothing) {
    struct Case {
        // Pasted unquoted into the shell's line, so the shell splits it into words. An argument
        // that holds a space brings its own quotes, as '2106-02-07 06:28:16' does.
        const char* arguments;
        const char* message;
        const char* hint;
    };
    // Many rows sit just past a limit. Start seconds end at 4294967295, the largest 32-bit number,
    // which is 2106-02-07 06:28:15 UTC, so 06:28:16 is one too many. With --first 4294967295 and
    // --runs 2 the first run still fits and the second would start at 4294967296. 2026 is no leap
    // year, so its February 29 is refused, and so is an hour of 24. When a limit changes, the
    // number in the message and the row that steps over it change together.
    const Case cases[] = {
        {"", "tictactoe-lab: no command given", "tictactoe-lab --help"},
        {"learn", "tictactoe-lab: unknown command 'learn'", "tictactoe-lab --help"},
        {"stduy", "unknown command 'stduy'; did you mean 'study'?", "tictactoe-lab --help"},
        {"hepl", "unknown command 'hepl'; did you mean 'help'?", "tictactoe-lab --help"},
        {"help replya", "unknown command 'replya'; did you mean 'replay'?", "tictactoe-lab --help"},
        {"help study 2", "unexpected argument '2'", "tictactoe-lab --help"},
        {"--verison",
         "unknown option '--verison' (a command comes first); did you mean "
         "'--version'?",
         "tictactoe-lab --help"},
        {"explain 7 --bard .../.C./...", "unknown option '--bard'; did you mean '--board'?",
         "explain --help"},
        {"study --hepl", "unknown option '--hepl'; did you mean '--help'?", "study --help"},
        {"study --runs 2 --svg out.png",
         "'--svg' must be a name for an SVG picture, ending in "
         ".svg rather than in another picture format's ending, "
         "not 'out.png'",
         "study --help"},
        {"summarize a.csv --svg A.JPEG", "'--svg' must be a name for an SVG picture",
         "summarize --help"},
        {"explain 7 --svg x.pdf", "'--svg' must be a name for an SVG picture", "explain --help"},
        {"study --csv c.csv --svg s.svg --rums 5", "unknown option '--rums'",
         "tictactoe-lab study --help"},
        {"study --csv c.csv --runs", "option '--runs' needs a value", "tictactoe-lab study --help"},
        {"study --csv c.csv --jobs 2 --jobs 3", "option '--jobs' is given twice", "study --help"},
        {"study --csv c.csv --blocks ten", "'--blocks' must be a whole number, not 'ten'",
         "study --help"},
        {"study --csv c.csv --runs 0", "'--runs' must be from 1 to 1000000, not '0'",
         "study --help"},
        {"study --csv c.csv --blocks 1001", "'--blocks' must be from 1 to 1000, not '1001'",
         "study --help"},
        {"study --csv c.csv --jobs 0", "'--jobs' must be from 1 to 1024, not '0'", "study --help"},
        {"study --csv c.csv --first -1",
         "'--first' must be a whole number of seconds since 1970-01-01 00:00:00 UTC up to "
         "4294967295, or a UTC date and time as 2026-01-01T00:00:00Z or '2026-01-01 00:00:00', "
         "not '-1'",
         "study --help"},
        {"study --first 2026-02-29T00:00:00Z", "'--first' must be a whole number of seconds",
         "study --help"},
        {"study --first 2026-01-01T24:00:00Z", "'--first' must be a whole number of seconds",
         "study --help"},
        {"replay 2026-01-01T00:00:00", "'SECOND' must be a whole number of seconds",
         "replay --help"},
        {"replay '2106-02-07 06:28:16'", "'SECOND' must be a whole number of seconds",
         "replay --help"},
        {"study --csv c.csv --first 4294967295 --runs 2",
         "from --first 4294967295, 2 runs end past 4294967295", "study --help"},
        {"replay", "missing SECOND", "tictactoe-lab replay --help"},
        {"replay 12 --pace fast", "'--pace' must be a whole number, not 'fast'", "replay --help"},
        {"replay 12 --pace 10001", "'--pace' must be from 0 to 10000, not '10001'",
         "replay --help"},
        {"replay 4294967296", "'SECOND' must be a whole number of seconds since 1970-01-01",
         "replay --help"},
        {"explain", "missing SECOND", "explain --help"},
        {"study --opponent robot",
         "'--opponent' must be perfect, random or mixed:P with P from 1 to 99, not 'robot'",
         "study --help"},
        {"play 7 --opponent mixed:101", "'--opponent' must be perfect, random or mixed:P",
         "play --help"},
        {"study --opponent mixed:00", "'--opponent' must be perfect, random or mixed:P",
         "study --help"},
        {"explain 7 --opponent mixed:-0", "'--opponent' must be perfect, random or mixed:P",
         "explain --help"},
        {"evaluate 7 --opponent mixed:050", "'--opponent' must be perfect, random or mixed:P",
         "evaluate --help"},
        {"replay 7 --interval 59", "'--interval' must be from 60 to 100000, not '59'",
         "replay --help"},
        {"evaluate 7 --attempts 0", "'--attempts' must be from 1 to 100000, not '0'",
         "evaluate --help"},
        {"explain 7 --attempts 100001", "'--attempts' must be from 1 to 100000, not '100001'",
         "explain --help"},
        {"evaluate", "missing SECOND", "evaluate --help"},
        {"evaluate 7 --blocks 1001", "'--blocks' must be from 1 to 1000, not '1001'",
         "evaluate --help"},
        {"evaluate 7 --list --csv -", "--list and --csv go apart", "evaluate --help"},
        {"evaluate 7 --list=yes", "option '--list' takes no value", "evaluate --help"},
        {"study --quality --quality", "option '--quality' is given twice", "study --help"},
        {"explain now", "'SECOND' must be a whole number of seconds since 1970-01-01 00:00:00 UTC",
         "explain --help"},
        {"explain 7 --blocks 0", "'--blocks' must be from 1 to 1000, not '0'", "explain --help"},
        {"explain 7 --board .../.C./... --top 101", "'--top' must be from 1 to 100, not '101'",
         "explain --help"},
        {"explain 7 --board .../.C./... --depth 0", "'--depth' must be from 1 to 20, not '0'",
         "explain --help"},
        {"explain 7 --depth 5", "--depth goes with --subject, or with --board and --top or --all",
         "explain --help"},
        {"explain 7 --board .../.C./... --tree",
         "--tree goes with --subject, or with --board and --top or --all", "explain --help"},
        {"explain 7 --board .../.C./... --top 2 --all", "--top and --all go apart",
         "explain --help"},
        {"explain 7 --top 2 --subject 4", "--top goes with --board", "explain --help"},
        {"explain 7 --board .../.C./... --timeline", "--board and --timeline go apart",
         "explain --help"},
        {"explain 7 --subject 3 --timeline", "--subject and --timeline go apart", "explain --help"},
        {"explain 7 --subject 100027", "'--subject' must be from 0 to 100026, not '100027'",
         "explain --help"},
        {"explain 7 --board .../.C./.. ",
         "'--board' must be three rows of . C A split by /, not '.../.C./..'", "explain --help"},
        {"explain 7 --board x../.../...",
         "'--board' must be three rows of . C A split by /, not 'x../.../...'", "explain --help"},
        {"explain 7 --board CCC/AA./...", "--board 'CCC/AA./...' holds three in a row",
         "explain --help"},
        {"explain 7 --board CAC/CAA/ACC", "--board 'CAC/CAA/ACC' has no empty cell",
         "explain --help"},
        {"explain 7 --board .A./.../...",
         "--board '.A./.../...' is not the learner's turn: 0 C and 1 A", "explain --help"},
        {"explain 7 --board C.C/.../...",
         "--board 'C.C/.../...' is not the learner's turn: 2 C and 0 A", "explain --help"},
        {"explain 7 --blocks 2 --blocks 3", "option '--blocks' is given twice", "explain --help"},
        {"explain 7 --boards x", "unknown option '--boards'; did you mean '--board'?",
         "explain --help"},
        {"explain 7 --scale fixed", "--scale goes with --svg", "explain --help"},
        {"explain 7 --timeline --svg t.svg --scale fixed", "--scale and --timeline go apart",
         "explain --help"},
        {"explain 7 --subject 5 --all", "--all and --subject go apart", "explain --help"},
        {"explain 7 --subject 3 --svg x.svg", "--svg and --subject go apart", "explain --help"},
        {"explain 7 --color sometimes", "'--color' must be auto, always or never, not 'sometimes'",
         "explain --help"},
        {"play", "missing SECOND", "play --help"},
        {"play 7 8", "unexpected argument '8'", "play --help"},
        {"play 7 --blocks 1001", "'--blocks' must be from 1 to 1000, not '1001'", "play --help"},
        {"play 7 --board .../.../...", "unknown option '--board'", "play --help"},
        {"play 7 --first me", "'--first' must be you, learner or alternate, not 'me'",
         "play --help"},
        {"play 7 --record -", "--record needs a file: standard output holds the session",
         "play --help"},
        {"--version 2", "unexpected argument '2'", "tictactoe-lab --help"},
    };
    for (const Case& c : cases) {
        // A new folder for each row, so that a file found below can only come from this row's
        // command.
        const TempDir folder;
        // Standard input is empty, so a command that was wrongly accepted and went on to read
        // moves would meet the end of input instead of waiting. $OUT and $ERR have to lie outside
        // the folder, or the check that it is empty would fail.
        const ShellRun run = runShell(
            std::string("$LAB ") + c.arguments + " < /dev/null > $OUT 2> $ERR", folder.path());
        // An ASSERT leaves the whole test, rows still to come included, while the EXPECTs below
        // note a failure and go on. The status is compared only once the run is known to have
        // exited.
        ASSERT_TRUE(run.exited) << c.arguments;
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_NE(firstLine(run.errors).find(c.message), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(std::string("Try '") + ""), std::string::npos) << run.errors;
        EXPECT_NE(run.errors.find(c.hint), std::string::npos) << run.errors;
        // Two line ends mean one line of message and one of hint. A message that ran over two
        // lines, or a full usage text printed after it, would fail here.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << run.errors;
        // Rows such as "study --csv c.csv --jobs 0" name a good file beside a bad option, so this
        // holds only if the whole command line is checked before any file is created.
        EXPECT_TRUE(namesIn(folder.path()).empty()) << c.arguments;
    }
}

// Help that was asked for is a result, not an error: status 0, all of it on standard output and
// nothing on standard error. The topics cover the long and the short option, before and after a
// command.
TEST(LabProcess, HelpGoesToStandardOutputWithSuccess) {
    const TempDir folder;
    for (const char* topic :
         {"--help", "study --help", "replay -h", "explain --help", "--help play"}) {
        const ShellRun run =
            runShell(std::string("$LAB ") + topic + " > $OUT 2> $ERR", folder.path());
        EXPECT_EQ(run.status, 0) << topic;
        EXPECT_EQ(run.errors, "") << topic;
        // "Usage: " has 7 characters and "tictactoe-lab" 13, which makes the 20 compared. Empty
        // output gives an empty substring and a plain failure, not an exception.
        EXPECT_EQ(run.out.substr(0, 20), "Usage: tictactoe-lab") << topic;
    }
}

// Each row prepares a folder, runs a small study that has to fail at one file, and then looks
// through the folder. Status 2 is shared with bad command lines, so the absence of a --help hint
// is what tells the two kinds of failure apart.
TEST(LabProcess, FilesThatCannotBeWrittenFailWithTwoAndLeaveNothingBehind) {
    struct Case {
        const char* what;
        // Runs in the same shell just before the lab, so a limit set here with ulimit is inherited
        // by the lab.
        const char* setUp;
        const char* lab;  // what follows "$LAB study --first 1 --blocks 2 "
        const char* message;
    };
    // The size-limit row needs a CSV of more than 1,024 bytes. 40 runs of 2 blocks give 80 rows,
    // and the 13 commas and the line end of each already make 80 x 14 = 1,120 bytes. With the 4
    // runs of the other rows the file could fit and nothing would fail. The last row also asks for
    // s.svg, which could be written, to show that one file's failure leaves the other one out too.
    const Case cases[] = {
        {"a missing folder", "", "--runs 4 --csv missing/c.csv",
         "cannot write 'missing/c.csv': No such file or directory"},
        {"a folder", "mkdir d", "--runs 4 --svg d", "cannot write 'd': Is a directory"},
        {"a full disk", "", "--runs 4 --csv /dev/full",
         "cannot write '/dev/full': No space left on device"},
        // The limit of 1 KB strikes while the rows of the study are written.
        {"a file beyond the size limit, as on a full disk",
         "echo old > c.csv; chmod 666 c.csv; ulimit -f 1", "--runs 40 --csv c.csv",
         "cannot write 'c.csv': File too large"},
        {"no permission", "mkdir locked; echo old > locked/c.csv; chmod 555 locked",
         "--runs 4 --svg s.svg --csv locked/c.csv",
         "cannot write 'locked/c.csv': Permission denied"},
    };
    for (const Case& c : cases) {
        const TempDir folder;
        // The lab may run here as a user other than the one who made the folder, so everybody gets
        // access to it. Otherwise the rows would fail at the folder itself and not at the file
        // they name.
        fs::permissions(folder.path(), fs::perms::all, fs::perm_options::add);
        // The line break after the set-up keeps the line valid when the set-up is empty, where a
        // leading semicolon would be a syntax error. The lab needs an ordinary user because root
        // passes over permission bits, and the locked folder would then stop nothing.
        const std::string line = std::string(c.setUp) + "\n" + support::asOrdinaryUser() +
                                 "$LAB study --first 1 --blocks 2 " + c.lab + " > $OUT 2> $ERR";
        const ShellRun run = runShell(line, folder.path());
        ASSERT_TRUE(run.exited) << c.what;
        EXPECT_EQ(run.status, 2) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        // The whole first line is compared, so the path has to appear as it was typed, followed by
        // the system's own text for the error.
        EXPECT_EQ(firstLine(run.errors), std::string("tictactoe-lab study: ") + c.message)
            << c.what;
        EXPECT_EQ(run.errors.find("--help"), std::string::npos)
            << c.what << ": a file that cannot be written is no usage error";
        // Nothing new, and an existing file as it was.
        for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            // These are the names the set-ups make. Anything else, such as s.svg or a half-written
            // temporary file, was left by the lab. The walk is recursive so that it looks into the
            // locked folder as well.
            EXPECT_TRUE(name == "c.csv" || name == "d" || name == "locked")
                << c.what << ": " << name;
            if (name == "c.csv") {
                EXPECT_EQ(readFile(entry.path()), "old\n") << c.what;
            }
        }
        // A file can be removed only from a folder that may be written to, so the owner's rights
        // come back before the temporary folder is cleared away.
        if (fs::exists(folder.path() / "locked")) {
            fs::permissions(folder.path() / "locked", fs::perms::owner_all, fs::perm_options::add);
        }
    }
}

// Standard output fails in three ways here: /dev/full refuses each write for lack of space, >&-
// starts the lab with the stream closed, and a pipe loses its reader. All of them give status 1
// and the same single line, unlike the status 2 of bad command lines and of files.
TEST(LabProcess, OutputThatCannotBeWrittenFailsWithOne) {
    const TempDir folder;
    // Short output such as that of --version can wait in a buffer until the program ends, so the
    // failure may show only at the last flush, and the status has to reflect that too. In the pipe
    // row head leaves after one byte. The lab must then report the failed write and not die of
    // SIGPIPE, which would give 141. PIPESTATUS fetches the lab's status, as the pipe's own status
    // would be head's.
    for (const char* line :
         {"$LAB study --runs 2 --first 1 --blocks 1 > /dev/full 2> $ERR",
          "$LAB replay 1 < /dev/null > /dev/full 2> $ERR", "$LAB --help >&- 2> $ERR",
          "$LAB --version > /dev/full 2> $ERR", "$LAB explain 1 --blocks 1 > /dev/full 2> $ERR",
          "$LAB explain 1 --blocks 1 --board .../.../... >&- 2> $ERR",
          "printf 'b2\\na1\\n' | $LAB play 1 --blocks 1 > /dev/full 2> $ERR",
          "$LAB play 1 --blocks 1 < /dev/null >&- 2> $ERR",
          // A paced replay stops at the first failed write, long before its pauses add up.
          "timeout 20 $LAB replay 1 --pace 500 < /dev/null >&- 2> $ERR",
          "timeout 20 $LAB replay 1 --pace 500 < /dev/null 2> $ERR | head -c 1 > /dev/null; "
          "exit ${PIPESTATUS[0]}"}) {
        const ShellRun run = runShell(line, folder.path());
        // timeout ends with 124 when it has to stop its command, so a replay that kept pausing
        // after the failed write would show up here as a wrong status.
        EXPECT_EQ(run.status, 1) << line;
        EXPECT_EQ(run.errors, "tictactoe-lab: cannot write to standard output\n") << line;
    }
}

TEST(LabProcess, AStudyWritesItsSummaryAndWholeFiles) {
    const TempDir folder;
    // The old c.csv must be replaced by the new one. The two options also cover both ways to give
    // a value, --csv=c.csv and --svg out.svg.
    const ShellRun run = runShell(
        "echo old > c.csv; $LAB study --runs 6 --first 1767225600 --blocks 2 --jobs 3 "
        "--csv=c.csv --svg out.svg > $OUT 2> $ERR",
        folder.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "") << "no progress when standard error is no terminal";
    EXPECT_TRUE(
        run.out.starts_with("6 runs of 2 test blocks, start seconds 1767225600 to 1767225605\n"
                            "(2026-01-01 00:00:00 to 00:00:05 UTC)\n"))
        << run.out;
    // The 3 comes from --jobs 3. The time before it and the rate after it differ from run to run,
    // so the test pins only the text around them.
    EXPECT_NE(run.out.find("s on 3 threads, "), std::string::npos);
    EXPECT_TRUE(
        run.out.ends_with(" runs per second\nWrote the CSV into 'c.csv'.\n"
                          "Wrote the picture into 'out.svg'.\n"))
        << "the files written, a line each, at the end";
    const std::string csv = readFile(folder.path() / "c.csv");
    EXPECT_EQ(firstLine(csv),
              "start_second,subjects,block,block_losses,total_losses,total_games,percent_not_lost,"
              "cycles,opponent,attempts,interval,study_first,study_runs,study_shards");
    // One line of heads and one row for each block of each run: 1 + 6 x 2 = 13 lines. The "old"
    // line would make 14 if the lab appended to the file.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 6 * 2);
    // The closing tag comes last in an SVG file, so finding it shows that the picture was not cut
    // short.
    EXPECT_NE(readFile(folder.path() / "out.svg").find("</svg>\n"), std::string::npos);
    // An exact list, so a temporary file left beside the two results would fail it.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"c.csv", "out.svg"}));
}

TEST(LabProcess, ANewFileGetsWhatTheMaskGivesAndAFifoIsWrittenInPlace) {
    const TempDir folder;
    // The reader of the pipe starts first and in the background, because opening a fifo for
    // writing waits until somebody reads. The wait for that reader comes before the shell ends, so
    // got.csv is complete when it is compared.
    const ShellRun run = runShell(
        "umask 022; $LAB study --runs 2 --first 1 --blocks 1 --csv open.csv > /dev/null\n"
        "umask 077; $LAB study --runs 2 --first 1 --blocks 1 --svg private.svg > /dev/null\n"
        "stat -c '%n %a' open.csv private.svg > $OUT\n"
        "mkfifo pipe.csv; cat pipe.csv > got.csv & reader=$!\n"
        "$LAB study --runs 2 --first 1 --blocks 1 --csv pipe.csv > /dev/null 2> $ERR\n"
        "wait $reader; test -p pipe.csv && echo 'still a fifo' >> $OUT",
        folder.path());
    // A new file starts from mode 666 less the bits of the mask: 022 leaves 644 and 077 leaves
    // 600. The last line appears only if pipe.csv is still a fifo, which it would not be had the
    // lab put a new file in its place.
    EXPECT_EQ(run.out, "open.csv 644\nprivate.svg 600\nstill a fifo\n");
    EXPECT_EQ(run.errors, "");
    // Both studies have the same options, so their CSV must be the same byte for byte, whether it
    // went through the pipe or into a file. A CSV that held a time or a speed would break this.
    EXPECT_EQ(readFile(folder.path() / "got.csv"), readFile(folder.path() / "open.csv"));
}

// The progress line belongs to standard error, and only while that is a terminal.
TEST(LabProcess, ProgressShowsOnlyWhenStandardErrorIsATerminal) {
    const TempDir folder;
    const std::string study = "$LAB study --runs 3 --first 0 --blocks 1 --jobs 1";
    // script runs its command on a terminal of its own and logs what appears there. Each call
    // sends one stream into a file and so leaves just the other on the terminal: first standard
    // output, then standard error. The single quotes leave $LAB to the shell that script starts,
    // which therefore has to find it in its environment.
    const ShellRun run = runShell("script -qec '" + study +
                                      " 2> err.txt' out.log > /dev/null\n"
                                      "script -qec '" +
                                      study + " > out.txt' err.log > /dev/null",
                                  folder.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(readFile(folder.path() / "err.txt"), "") << "standard output is the terminal";
    EXPECT_NE(readFile(folder.path() / "out.log").find("3 runs of 1 test block"),
              std::string::npos);
    // The carriage return takes the cursor back to the start of the line, so each state of the
    // progress line is drawn over the one before. The state looked for is the finished one.
    EXPECT_NE(readFile(folder.path() / "err.log").find("\r3 of 3 runs [####"), std::string::npos)
        << readFile(folder.path() / "err.log");
    EXPECT_TRUE(readFile(folder.path() / "out.txt").starts_with("3 runs of 1 test block"));
}

// explain shades its score boards on a terminal, unless NO_COLOR is set or the terminal is
// dumb; piped, it writes plain text, the same as --color never. --color always wins.
TEST(LabProcess, ExplainShadesItsBoardsOnlyOnATerminalThatAllowsColour) {
    const TempDir folder;
    const std::string explain = "$LAB explain 1767225600 --blocks 1";
    // The same board is written seven times. Setting a variable in front of script changes it for
    // that one run, while TERM and NO_COLOR are first set for all, so the result does not depend
    // on where the tests are run.
    const ShellRun run = runShell(
        "export TERM=xterm; unset NO_COLOR\n"
        "script -qec '" +
            explain +
            "' shaded.log > /dev/null\n"
            "NO_COLOR=1 script -qec '" +
            explain +
            "' no-color.log > /dev/null\n"
            "TERM=dumb script -qec '" +
            explain +
            "' dumb.log > /dev/null\n"
            "NO_COLOR=1 script -qec '" +
            explain +
            " --color always' always.log > /dev/null\n"
            "script -qec '" +
            explain + " --color never' never.log > /dev/null\n" + explain + " > piped.txt\n" +
            explain + " --color always > forced.txt",
        folder.path());
    ASSERT_TRUE(run.exited);
    // Black text (30) on a background from the 256-colour table (48;5;). The number of the shade
    // follows, so any shade matches.
    const auto shaded = [&](const char* file) {
        return readFile(folder.path() / file).find("\x1b[30;48;5;") != std::string::npos;
    };
    EXPECT_TRUE(shaded("shaded.log"));
    EXPECT_FALSE(shaded("no-color.log"));
    EXPECT_FALSE(shaded("dumb.log"));
    EXPECT_TRUE(shaded("always.log"));
    EXPECT_FALSE(shaded("never.log"));
    EXPECT_TRUE(shaded("forced.txt"));
    const std::string piped = readFile(folder.path() / "piped.txt");
    // No escape character of any kind, which asks for more than the search for a shade above.
    EXPECT_EQ(piped.find('\x1b'), std::string::npos);
    // The terminal's shades go around the texts of the plain board, and nowhere else.
    const std::string forced = readFile(folder.path() / "forced.txt");
    // The two piped files are compared because a terminal's log would not match: it has carriage
    // returns and the lines that script adds about itself.
    EXPECT_EQ(support::withoutColours(forced), piped);
}

// On a terminal of 80 x 24, play keeps one screen: each prompt redraws it from the top,
// with the board once, the tally, and the finished game's winning line marked by stars and,
// unless NO_COLOR is set, in colour. A second session is ended by Ctrl-C, with its tally
// and status 0; on a smaller terminal a session goes line by line.
TEST(LabProcess, PlayKeepsOneScreenOnATerminalAndEndsAtCtrlCWithItsTally) {
    const TempDir folder;
    // The learner of 1767225619 is beaten in three moves when the person opens a1, b1, c1.
    // One line at a time, as a person types them at the prompt.
    const std::string moves =
        "(sleep 1; for line in a1 zz hint b2 undo b1 c1 q; do printf '%s\n' $line; sleep 0.3; "
        "done)";
    // The size is set inside the new terminal and before the lab starts, as the lab chooses
    // between one screen and line by line by the size it finds.
    const std::string play = "stty rows 24 cols 80; $LAB play 1767225619 --first you";
    // The moves take back b2 by undo and then finish the row a1, b1, c1. In the third session byte
    // 3 is what a keyboard sends for Ctrl-C, and the terminal turns it into SIGINT. The sleep
    // after it holds the input open, so that the session ends by the signal and not by the end of
    // input.
    const ShellRun run =
        runShell("export TERM=xterm; unset NO_COLOR\n" + moves + " | script -qec '" + play +
                     "' shaded.log > /dev/null\n" + moves + " | NO_COLOR=1 script -qec '" + play +
                     "' plain.log > /dev/null\n"
                     // The shell that script starts shares the terminal's Ctrl-C; a trap
                     // keeps any shell alive to report the status, and the lab, started
                     // from it, meets Ctrl-C as it would.
                     "(sleep 2; printf '\\003'; sleep 2) | script -qec 'trap : INT; " +
                     play +
                     "; echo status $?' ended.log > /dev/null\n"
                     "(sleep 1; printf 'q\\n') | script -qec 'stty rows 20 cols 80; $LAB "
                     "play 7 --blocks 1' small.log > /dev/null",
                 folder.path());
    ASSERT_TRUE(run.exited);
    const std::string shaded = readFile(folder.path() / "shaded.log");
    // Cursor home and clear begin each redraw, so the last such pair starts the final screen. The
    // pair is 3 + 4 = 7 bytes long, which is the 7 skipped below.
    const std::size_t last = shaded.rfind("\x1b[H\x1b[2J");
    ASSERT_NE(last, std::string::npos) << shaded;
    // The last screen, up to what script adds at the end.
    const std::string screen =
        support::withoutColours(shaded.substr(last + 7, shaded.find("\nScript done") - last - 7));
    EXPECT_LE(support::occurrences(screen, "\n"), 24u) << screen;
    // The person's moves filled the top row of the finished game, so an empty top row belongs to
    // the board of the next one. Two of them would mean that an older board was left on the
    // screen.
    EXPECT_EQ(support::occurrences(screen, "  1    . | . | ."), 1u) << "the board once" << screen;
    EXPECT_NE(screen.find("Game 1: You won."), std::string::npos) << screen;
    EXPECT_NE(screen.find("*C*|*C*|*C*"), std::string::npos) << screen;
    EXPECT_NE(screen.find("So far you won 1, drew 0 and lost 0 of 1 game."), std::string::npos);
    // The undo came several prompts earlier, so its message has to be carried from one redraw to
    // the next.
    EXPECT_NE(screen.find("Taken back: your b2 and the learner's "), std::string::npos);
    // Searched in the whole log, as this message need not last until the final screen.
    EXPECT_NE(shaded.find("'zz' is not a cell"), std::string::npos);
    // Bold black on colour 215, reset right after the three characters, so the colour does not run
    // on into the board's lines.
    EXPECT_NE(shaded.find("\x1b[1;30;48;5;215m*C*\x1b[0m"), std::string::npos);
    const std::string plain = readFile(folder.path() / "plain.log");
    EXPECT_NE(plain.find("*C*|*C*|*C*"), std::string::npos);
    EXPECT_EQ(plain.find("48;5;"), std::string::npos) << "no colour under NO_COLOR";
    const std::string ended = readFile(folder.path() / "ended.log");
    EXPECT_NE(ended.find("The session is over: you won 0, drew 0 and lost 0 of 0 games."),
              std::string::npos)
        << ended;
    EXPECT_NE(ended.find("status 0"), std::string::npos) << ended;
    // A terminal smaller than the screen gets the session line by line.
    const std::string small = readFile(folder.path() / "small.log");
    EXPECT_NE(small.find("Your move (a1 to c3, 1 to 9, or q to quit): "), std::string::npos);
    // TERM is still xterm here and the output is a terminal, so the 20 rows alone decide against
    // the screen. No escape sequence may appear at all.
    EXPECT_EQ(small.find("\x1b["), std::string::npos) << small;
}

// On its screen, play keeps every message within the screen's width, so that a long line
// typed by mistake scrolls nothing away; brought back by fg (SIGCONT), it draws its screen
// again at once, without waiting for a key.
TEST(LabProcess, PlayKeepsItsScreenWhole) {
    const TempDir folder;
    // 150 characters are nearly two rows of an 80-column terminal, so repeating them in full would
    // break the screen. The pid is read when the signal is sent, long after the lab has started.
    const std::string typed = "(sleep 1; printf '" + std::string(150, 'x') +
                              "\\n'; sleep 0.5; kill -CONT $(cat pid); sleep 0.5; "
                              "for line in b2 why hint hint hint hint hint hint q; do "
                              "printf '%s\\n' $line; sleep 0.2; done)";
    // The inner shell writes down its own process number and then becomes the lab by exec, which
    // keeps that number. Without exec, SIGCONT would reach the shell and the lab would not redraw.
    const ShellRun run = runShell(
        "export TERM=xterm\n" + typed +
            " | script -qec 'stty rows 24 cols 80; sh -c \"echo \\$\\$ > pid; exec $LAB play "
            "1767225619 --first you\"' screen.log > /dev/null",
        folder.path());
    ASSERT_TRUE(run.exited);
    const std::string log = readFile(folder.path() / "screen.log");
    // The first screen, the one after the mistyped line, the one drawn again at SIGCONT, one
    // after each of the eight lines typed then, and the last.
    EXPECT_EQ(support::occurrences(log, "\x1b[H\x1b[2J"), 12u) << log;
    // A screen that shows a row of why's scores shows the heads of its table too, however
    // many messages came after it.
    std::size_t scoreScreens = 0;
    // Cuts the log into screens, each from one clear to the next. After the last clear, next is
    // npos, so the substring runs to the end of the log and the loop stops.
    for (std::size_t at = log.find("\x1b[2J"); at != std::string::npos;) {
        const std::size_t next = log.find("\x1b[2J", at + 1);
        const std::string screen = support::withoutColours(log.substr(at, next - at));
        // A score and its outcome: "-0.503 loss".
        bool scores = false;
        for (const char* outcome : {" win", " draw", " loss"}) {
            for (std::size_t o = screen.find(outcome); o != std::string::npos && !scores;
                 o = screen.find(outcome, o + 1)) {
                // The digit before the word tells a score from prose: "-0.503 loss" counts, "a
                // loss" does not. The test for o > 0 guards the look one character back, and the
                // cast is needed because isdigit is undefined for negative values.
                scores = o > 0 && std::isdigit(static_cast<unsigned char>(screen[o - 1])) != 0;
            }
        }
        if (scores) {
            ++scoreScreens;
            EXPECT_NE(screen.find("When it took "), std::string::npos) << screen;
            EXPECT_NE(screen.find("           a             b             c"), std::string::npos)
                << screen;
        }
        at = next;
    }
    // The checks in the loop apply only to screens with scores and would pass if there were none.
    // Two are the least that show the table staying after the screen that first brought it.
    EXPECT_GE(scoreScreens, 2u);
    std::istringstream screens(log);
    for (std::string line; std::getline(screens, line);) {
        std::string shown = support::withoutColours(line);
        // A clear can stand in the middle of a logged line, after the rest of the screen before
        // it. Only what follows the last one, 4 bytes on, is a row of the new screen and counts
        // towards the width.
        if (const std::size_t clear = shown.rfind("\x1b[2J"); clear != std::string::npos) {
            shown = shown.substr(clear + 4);
        }
        // The terminal sends a carriage return before each line feed, and getline removes the line
        // feed alone. Left in, it would count as an 81st character in a full row.
        if (!shown.empty() && shown.back() == '\r') {
            shown.pop_back();
        }
        // Lines that begin with Script come from the script command itself, and its opening line
        // may be longer than 80.
        if (shown.starts_with("Your move") || shown.starts_with("Script")) {
            continue;  // the prompt's row holds what the person types
        }
        EXPECT_LE(shown.size(), 80u) << shown;
    }
    // The typed line is repeated cut short and ended by three dots, so the reason after it still
    // fits on the row.
    EXPECT_NE(log.find("'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...' is not a cell"),
              std::string::npos)
        << log;
}

// Each board drawn reaches the reader before the pause that follows it: the output comes in
// pieces that end with a whole board, not in the blocks of a stream's buffer.
TEST(LabProcess, ReplayPausesAfterEachBoardHasReachedTheReader) {
    const TempDir folder;
    // Started directly and not through runShell, since the test has to read the output piece by
    // piece while the replay is still running.
    support::Child replay({TTT_LAB_PATH, "replay", "1767225600", "--pace", "30"}, folder.path());
    std::string seen;
    int boardPieces = 0;
    while (boardPieces < 12) {
        // An empty piece fails the test at once, so a replay that stops early cannot keep this
        // loop going.
        const std::string piece = replay.readSome(std::chrono::seconds(20));
        ASSERT_FALSE(piece.empty()) << "the output stopped after " << seen.size() << " bytes";
        seen += piece;
        // This moves the cursor to row 4, column 4. The search covers everything seen so far, so
        // once the first board has begun, each later piece is counted.
        if (seen.find("\x1b[4;4H") == std::string::npos) {
            continue;  // the start-up lines and the cycles before the first block
        }
        ++boardPieces;
        // Split anew from the start each time, because where a character lands depends on the
        // cursor moves before it, and those may be in an earlier piece.
        const std::vector<support::Write> writes = support::splitWrites(seen);
        const support::Write& last = writes.back();
        // Rows and columns 4 to 6 make the nine cells of the board, so a piece that ends with one
        // character at 6, 6 ends with the last cell. A buffer flushed by size would end somewhere
        // else.
        EXPECT_TRUE(last.column == 6 && last.row == 6 && last.text.size() == 1)
            << "piece " << boardPieces << " ends at column " << last.column << ", row " << last.row
            << " with '" << last.text << "'";
    }
}

TEST(LabProcess, ReplayWritesTheProgramsBytesPacedOrNot) {
    const TempDir folder;
    // 4000000000 is above 2147483647, the largest signed 32-bit number, so a second held in a
    // signed type would go wrong here.
    for (const std::uint32_t second : {1767225600u, 4000000000u}) {
        // Fetched once for each second and used for all three paces, since the pace may change
        // when bytes come but not which ones.
        const std::string expected = support::runProgramAt(second).out;
        for (const char* pace : {"", " --pace 1", " --pace=0"}) {
            const ShellRun run = runShell(
                "printf 'x\\n' | $LAB replay " + std::to_string(second) + pace + " > $OUT 2> $ERR",
                folder.path());
            EXPECT_EQ(run.status, 0) << second << pace;
            EXPECT_EQ(run.errors, "") << second << pace;
            // Compared inside EXPECT_TRUE, which keeps two long texts full of escape sequences out
            // of the failure message.
            EXPECT_TRUE(run.out == expected) << second << pace << ": the bytes differ";
        }
    }
}

// Job control gives the background study signals of its own, as a terminal's would be.
TEST(LabProcess, CtrlCFinishesTheRunsInFlightAndReportsThemWith130) {
    const TempDir folder;
    // With set -m the job starts with SIGINT at its default, where a plain background job would
    // ignore it. wait hands on the lab's status, which goes into a file because $OUT holds the
    // study's report.
    const ShellRun run = runShell(
        "set -m\n"
        "$LAB study --runs 100000 --first 1 --blocks 2 --jobs 2 --csv c.csv --svg s.svg "
        "> $OUT 2> $ERR &\n"
        "sleep 1; kill -INT $!; wait $!; echo $? > lab-status",
        folder.path());
    ASSERT_TRUE(run.exited);
    // 128 + 2, the shell's customary status for an end by SIGINT.
    EXPECT_EQ(readFile(folder.path() / "lab-status"), "130\n");
    const std::string first = firstLine(run.out);
    ASSERT_TRUE(first.starts_with("Interrupted after ")) << run.out;
    // stoul reads the digits and stops at the space, so "Interrupted after 57 of 100000 runs."
    // gives 57. How many runs fit into the second depends on the machine, so the checks below are
    // worked out from this number.
    const auto completed = std::stoul(first.substr(std::string("Interrupted after ").size()));
    EXPECT_GT(completed, 0u);
    EXPECT_NE(first.find(" of 100000 runs."), std::string::npos);
    const std::string csv = readFile(folder.path() / "c.csv");
    // The heads and two rows for each completed run: 57 runs would give 1 + 2 x 57 = 115 lines. A
    // run cut off halfway would leave an odd row and break the count.
    EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')),
              1 + 2 * completed);
    EXPECT_NE(readFile(folder.path() / "s.svg").find(", interrupted"), std::string::npos);
}

// A study stopped by Ctrl-C does not replace a complete file with less: the file stays, and
// what was completed goes beside it, under a name that no second study takes again.
TEST(LabProcess, CtrlCKeepsTheFilesThatWereThereAndPutsTheRunsCompletedBeside) {
    const TempDir folder;
    // A complete study of 3 runs comes first, with copies to compare against. Both long studies
    // then aim at the same names and are interrupted in turn. Each writes to its own out file, so
    // $OUT holds nothing but "kept", written only if both files are unchanged. The braces keep the
    // shell's notes about its jobs out of the way.
    const ShellRun run = runShell(
        "$LAB study --runs 3 --first 1 --blocks 2 --csv keep.csv --svg keep.svg > /dev/null\n"
        "cp keep.csv before.csv; cp keep.svg before.svg\n"
        "set -m\n"
        "for time in 1 2; do\n"
        "  $LAB study --runs 100000 --first 1 --blocks 2 --jobs 2 --csv keep.csv "
        "--svg keep.svg > out-$time 2> $ERR &\n"
        "  sleep 1; { kill -INT $!; wait $!; echo $? >> lab-status; } 2> /dev/null\n"
        "done\n"
        "cmp -s keep.csv before.csv && cmp -s keep.svg before.svg && echo kept > $OUT\n"
        "$LAB summarize keep.partial.csv > /dev/null 2> summarized; echo $? >> summarized",
        folder.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(readFile(folder.path() / "lab-status"), "130\n130\n");
    // The runs completed read as a part of the study, which summarize refuses whole.
    const std::string summarized = readFile(folder.path() / "summarized");
    // The CSV carries the first second and the number of runs of its study in each row, so
    // summarize can tell that the later runs are missing even though the rows present are
    // complete.
    EXPECT_NE(summarized.find(" to 100000 of the study of 100,000 runs from 1 are missing, "),
              std::string::npos)
        << summarized;
    // The status was appended after the message, so the file ends with the 2 that summarize gave.
    EXPECT_TRUE(summarized.ends_with("\n2\n")) << summarized;
    EXPECT_EQ(run.out, "kept\n") << run.errors;
    // The first interruption finds keep.partial free. The second finds it taken and moves on to
    // keep.partial-2, so the earlier results survive.
    for (const auto& [time, partial] : {std::pair{"1", "keep.partial"}, {"2", "keep.partial-2"}}) {
        std::istringstream out(readFile(folder.path() / (std::string("out-") + time)));
        std::string interrupted, csvNote, svgNote;
        std::getline(out, interrupted);
        std::getline(out, csvNote);
        std::getline(out, svgNote);
        ASSERT_TRUE(interrupted.starts_with("Interrupted after ")) << interrupted;
        const auto completed =
            std::stoul(interrupted.substr(std::string("Interrupted after ").size()));
        // The note says "1 run" but "2 runs", and a slow machine may well complete just one.
        const std::string runs = std::to_string(completed) + (completed == 1 ? " run" : " runs");
        EXPECT_EQ(csvNote,
                  "'keep.csv' is kept; the " + runs + " completed are in '" + partial + ".csv'.");
        EXPECT_EQ(svgNote,
                  "'keep.svg' is kept; the " + runs + " completed are in '" + partial + ".svg'.");
        const std::string csv = readFile(folder.path() / (std::string(partial) + ".csv"));
        EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')),
                  1 + 2 * completed);
        EXPECT_NE(readFile(folder.path() / (std::string(partial) + ".svg")).find(", interrupted"),
                  std::string::npos);
    }
}

// The runs take seconds each (1,000 blocks of 10,000 cycles), so that the second Ctrl-C finds
// the runs in flight still running.
TEST(LabProcess, ASecondCtrlCEndsTheStudyAtOnceAndLeavesNoFile) {
    const TempDir folder;
    // 0.2 seconds separate the signals so that they arrive as two: a second SIGINT sent while the
    // first is still pending would be merged with it.
    const ShellRun run = runShell(
        "set -m\n"
        "$LAB study --runs 100000 --first 1 --blocks 1000 --interval 10000 --jobs 2 --csv c.csv "
        "> $OUT 2> $ERR &\n"
        "sleep 1; kill -INT $!; sleep 0.2; kill -INT $!; wait $!; echo $? > lab-status",
        folder.path());
    ASSERT_TRUE(run.exited);
    // The status is the same as after a single Ctrl-C. The empty output and the missing files are
    // what tell the two endings apart.
    EXPECT_EQ(readFile(folder.path() / "lab-status"), "130\n");
    EXPECT_EQ(run.out, "") << "no summary";
    // lab-status is written by the shell itself, so neither c.csv nor a temporary file of the lab
    // is left.
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"lab-status"}));
}

// In a script without job control a background job starts with Ctrl-C ignored, and the
// study keeps it so; SIGTERM ends it at once, by that signal, and leaves no file.
TEST(LabProcess, AnIgnoredCtrlCStaysIgnoredAndSigtermEndsTheStudyAtOnce) {
    const TempDir folder;
    // There is no set -m here, and that is the point: the lab inherits SIGINT as ignored and must
    // not put a handler of its own in its place. Half a second after that signal the study still
    // has to be running for SIGTERM to end it.
    const ShellRun run = runShell(
        "$LAB study --runs 100000 --first 1 --blocks 2 --jobs 2 --csv c.csv > $OUT 2> $ERR &\n"
        "sleep 0.5; kill -INT $!; sleep 0.5; kill -TERM $!; wait $!; echo $? > lab-status",
        folder.path());
    ASSERT_TRUE(run.exited);
    // 128 + 15 for SIGTERM. Had the SIGINT before it taken effect, the status would be 130.
    EXPECT_EQ(readFile(folder.path() / "lab-status"), "143\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"lab-status"}));
}

}  // namespace
}  // namespace ttt
