// The study's files and signals in the awkward cases, with the built lab as a process: each
// case lists the folder afterwards, to show that nothing is left behind and nothing else
// changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/child.h"
#include "support/fixtures.h"
#include "support/process.h"

namespace ttt {
namespace {

using support::asOrdinaryUser;
using support::firstLine;
using support::readFile;
using support::runShell;
using support::ShellRun;
using support::TempDir;

namespace fs = std::filesystem;

// The folder's entries, one a line, sorted, the shell's own files left out: a link with
// where it leads, a folder, a FIFO, or a file with its mode and its text when that is
// short, or else its lines.
std::string listing(const fs::path& folder) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == ".out" || name == ".err" || name == ".run.sh") {
            continue;
        }
        struct stat status {};
        ::lstat(entry.path().c_str(), &status);
        std::string line = name.size() > 40 ? name.substr(0, 12) + "..." : name;
        if (S_ISLNK(status.st_mode)) {
            line += " -> " + fs::read_symlink(entry.path()).string();
        } else if (S_ISDIR(status.st_mode)) {
            line += " dir";
        } else if (S_ISFIFO(status.st_mode)) {
            line += " fifo";
        } else {
            char mode[8];
            std::snprintf(mode, sizeof mode, " %o", status.st_mode & 07777);
            const std::string text = readFile(entry.path());
            line += mode;
            if (text.size() <= 12) {
                line += " '" + text.substr(0, text.find('\n')) + "'";
            } else {
                line += " " + std::to_string(std::count(text.begin(), text.end(), '\n')) + " lines";
            }
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// A study of three one-block runs: its CSV has 4 lines.
constexpr const char* Study = "$LAB study --runs 3 --first 1 --blocks 1 ";
const std::string Usage = "tictactoe-lab study: ";

struct FileCase {
    const char* what;
    const char* setUp;
    std::string command;  // after the set-up, with "> $OUT 2> $ERR" unless it redirects
    int status;
    std::string message;  // how the first line on standard error begins; "" for no line
    std::string listing;  // of the folder afterwards
};

// A usage error ends with the hint to the help; a file that cannot be written does not,
// since the command line was sound.
enum class Fault { UsageError, FileError };

void expectCase(const FileCase& c, Fault fault) {
    const TempDir folder;
    fs::permissions(folder.path(), fs::perms::all, fs::perm_options::add);
    const ShellRun run = runShell(std::string(c.setUp) + "\n" + c.command, folder.path());
    ASSERT_TRUE(run.exited) << c.what;
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.errors;
    if (c.message.empty()) {
        EXPECT_EQ(run.errors, "") << c.what;
    } else {
        EXPECT_TRUE(firstLine(run.errors).starts_with(c.message)) << c.what << ": " << run.errors;
        EXPECT_EQ(run.errors.find("Try 'tictactoe-lab ") != std::string::npos,
                  fault == Fault::UsageError)
            << c.what << ": " << run.errors;
    }
    EXPECT_EQ(listing(folder.path()), c.listing) << c.what;
}

TEST(LabFiles, OneFileUnderTwoNamesOrAsStandardOutputIsRefusedBeforeAnyRun) {
    const std::string redirect = " > $OUT 2> $ERR";
    const FileCase cases[] = {
        {"the same name spelt twice", "echo old > a.csv",
         Study + std::string("--csv a.csv --svg ./a.csv") + redirect, 2,
         Usage + "--csv 'a.csv' and --svg './a.csv' are the same file", "a.csv 644 'old'\n"},
        {"a full path", "echo old > a.csv",
         Study + std::string("--csv a.csv --svg $PWD/a.csv") + redirect, 2,
         Usage + "--csv 'a.csv' and --svg '/", "a.csv 644 'old'\n"},
        {"a link", "echo old > a.csv; ln -s a.csv link.csv",
         Study + std::string("--csv a.csv --svg link.csv") + redirect, 2,
         Usage + "--csv 'a.csv' and --svg 'link.csv' are the same file",
         "a.csv 644 'old'\nlink.csv -> a.csv\n"},
        {"a hard link", "echo old > a.csv; ln a.csv hard.csv",
         Study + std::string("--csv hard.csv --svg a.csv") + redirect, 2,
         Usage + "--csv 'hard.csv' and --svg 'a.csv' are the same file",
         "a.csv 644 'old'\nhard.csv 644 'old'\n"},
        {"a new file under two names", "mkdir sub",
         Study + std::string("--csv sub/n.csv --svg sub/../sub/n.csv") + redirect, 2,
         Usage + "--csv 'sub/n.csv' and --svg 'sub/../sub/n.csv' are the same file", "sub dir\n"},
        {"the file that standard output goes to", "",
         Study + std::string("--csv /dev/stdout > out.txt 2> $ERR"), 2,
         Usage + "--csv '/dev/stdout' is standard output; give '--csv -' to write there",
         "out.txt 644 ''\n"},
        {"standard output by its own name", "",
         Study + std::string("--svg out.txt > out.txt 2> $ERR"), 2,
         Usage + "--svg 'out.txt' is standard output; give '--svg -' to write there",
         "out.txt 644 ''\n"},
        {"the file that summarize reads as standard input",
         "$LAB study --runs 2 --first 1 --blocks 1 --csv v.csv > /dev/null",
         "$LAB summarize - --svg v.csv < v.csv > $OUT 2> $ERR", 2,
         "tictactoe-lab summarize: --svg 'v.csv' is a file to read, standard input",
         "v.csv 644 3 lines\n"},
        {"standard output for both", "", Study + std::string("--csv - --svg -") + redirect, 2,
         Usage + "only one of --csv and --svg may be '-'", ""},
        {"the CSV on standard output, the summary on standard error", "",
         Study + std::string("--csv - --svg s.svg > out.csv 2> summary.txt"), 0, "",
         "out.csv 644 4 lines\ns.svg 644 89 lines\nsummary.txt 644 25 lines\n"},
    };
    for (const FileCase& c : cases) {
        expectCase(c, Fault::UsageError);
    }
}

TEST(LabFiles, AReplacedFileKeepsItsModeAndOwnerAndAFileWithoutWritePermissionStays) {
    const std::string nobody = asOrdinaryUser();
    const FileCase cases[] = {
        {"a private file stays private", "echo old > c.csv; chmod 600 c.csv",
         Study + std::string("--csv c.csv > $OUT 2> $ERR"), 0, "", "c.csv 600 4 lines\n"},
        {"the setgid and sticky bits stay", "echo old > c.csv; chmod 3750 c.csv",
         Study + std::string("--csv c.csv > $OUT 2> $ERR"), 0, "", "c.csv 3750 4 lines\n"},
        {"a file without write permission, as the shell's > would",
         "echo old > c.csv; chmod 444 c.csv", nobody + Study + "--csv c.csv > $OUT 2> $ERR", 2,
         Usage + "cannot write 'c.csv': Permission denied", "c.csv 444 'old'\n"},
        {"another user's file in a folder with the sticky bit",
         "mkdir shared; chmod 1777 shared; echo old > shared/c.csv; chmod 666 shared/c.csv",
         nobody + "$LAB study --runs 20000 --first 1 --csv shared/c.csv > $OUT 2> $ERR", 2,
         Usage + "cannot replace 'shared/c.csv': it is another user's, in a folder with the "
                 "sticky bit",
         "shared dir\n"},
    };
    for (const FileCase& c : cases) {
        expectCase(c, Fault::FileError);
    }
    if (::geteuid() == 0) {
        const TempDir folder;
        const ShellRun run = runShell(
            "echo old > c.csv; chown 65534:65534 c.csv; chmod 640 c.csv\n" + std::string(Study) +
                "--csv c.csv > $OUT 2> $ERR; stat -c '%u:%g %a' c.csv > owner",
            folder.path());
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(readFile(folder.path() / "owner"), "65534:65534 640\n");
    }
}

TEST(LabFiles, LinksAreFollowedAndNamesTakeWhatTheFileSystemTakes) {
    const std::string longName(255, 'n');
    const FileCase cases[] = {
        {"a dangling link gets its file", "ln -s made.csv link.csv",
         Study + std::string("--csv link.csv > $OUT 2> $ERR"), 0, "",
         "link.csv -> made.csv\nmade.csv 644 4 lines\n"},
        {"a link into another folder", "mkdir there; ln -s there/made.csv link.csv",
         Study + std::string("--csv link.csv > $OUT 2> $ERR"), 0, "",
         "link.csv -> there/made.csv\nthere dir\n"},
        // Had the link been read from the working folder, made.csv would stand there.
        {"a relative link in a folder leads from that folder", "mkdir sub; ln -s made.csv sub/link",
         Study + std::string("--csv sub/link > $OUT 2> $ERR; mv sub/made.csv found.csv"), 0, "",
         "found.csv 644 4 lines\nsub dir\n"},
        {"a loop of links", "ln -s loop1 loop2; ln -s loop2 loop1",
         Study + std::string("--csv loop1 > $OUT 2> $ERR"), 2,
         Usage + "cannot write 'loop1': Too many levels of symbolic links",
         "loop1 -> loop2\nloop2 -> loop1\n"},
        {"a name of 255 bytes", "", Study + std::string("--csv ") + longName + " > $OUT 2> $ERR", 0,
         "", "nnnnnnnnnnnn... 644 4 lines\n"},
        {"a name of 256 bytes", "", Study + std::string("--csv ") + longName + "n > $OUT 2> $ERR",
         2, Usage + "cannot write '" + longName + "n': File name too long", ""},
    };
    for (const FileCase& c : cases) {
        expectCase(c, Fault::FileError);
    }
}

TEST(LabFiles, AMessageShowsTheBytesOfANameAsEscapes) {
    expectCase({"a name with an escape sequence and a newline", "",
                Study + std::string("--csv $'\\e]0;owned\\a/x\\ny.csv' > $OUT 2> $ERR"), 2,
                Usage + "cannot write '\\e]0;owned\\x07/x\\ny.csv': No such file or directory", ""},
               Fault::FileError);
}

// Standard input is read as any file is, whether it comes through a pipe or from a file the
// shell opened: a file smaller than one read, and one of several reads with rows across
// their edges.
TEST(LabFiles, SummarizeReadsStandardInputFromAPipeOrAFile) {
    const TempDir folder;
    for (const int runs : {10, 3000}) {
        std::string text =
            "start_second,subjects,block,block_losses,total_losses,total_games,"
            "percent_not_lost,cycles,opponent,attempts,interval\n";
        for (int r = 0; r < runs; ++r) {
            text += std::to_string(1767225600 + r) + ",7000,1," + std::to_string(r % 3) + "," +
                    std::to_string(r % 3) + ",10," + std::to_string(100 - 10 * (r % 3)) +
                    ",150,perfect,8000,120\n";
        }
        std::ofstream(folder.path() / "runs.csv") << text;
        const ShellRun named = runShell("$LAB summarize runs.csv > $OUT 2> $ERR", folder.path());
        ASSERT_EQ(named.status, 0) << named.errors;
        for (const char* command : {"$LAB summarize - < runs.csv > $OUT 2> $ERR",
                                    "cat runs.csv | $LAB summarize - > $OUT 2> $ERR"}) {
            const ShellRun run = runShell(command, folder.path());
            EXPECT_EQ(run.status, 0) << command << ": " << run.errors;
            EXPECT_EQ(run.out, named.out) << command;
        }
    }
}

// The second file's rename fails once the first file is in place: a folder appears where
// the picture should go, while the runs are made (once the temporary files exist, so after
// the targets were checked).
TEST(LabFiles, WhenOneFileIsWrittenAndTheOtherIsNotTheSummaryNamesBoth) {
    const TempDir folder;
    const ShellRun run = runShell(
        "$LAB study --runs 30 --first 1 --blocks 10 --jobs 1 --csv c.csv --svg s.svg "
        "> $OUT 2> $ERR &\n"
        "until ls .s.svg.tmp-* > /dev/null 2>&1; do sleep 0.01; done\n"
        "mkdir s.svg; wait $!; echo $? > status",
        folder.path());
    EXPECT_EQ(readFile(folder.path() / "status"), "2\n");
    EXPECT_TRUE(run.out.starts_with("30 runs of 10 test blocks")) << run.out;
    EXPECT_EQ(firstLine(run.errors),
              "tictactoe-lab study: wrote 'c.csv', but cannot write 's.svg': Is a directory");
    EXPECT_EQ(listing(folder.path()), "c.csv 644 301 lines\ns.svg dir\nstatus 644 '2'\n");
}

// Waits until `ready` holds, for a few seconds at the most.
template <typename Ready>
bool waitFor(Ready&& ready) {
    for (int tries = 0; tries < 500; ++tries) {
        if (ready()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool holdsATemporaryFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A second target that is a FIFO without a reader holds the lab after it has created the
// first file's temporary file: a signal then still finds the handler that removes it.
TEST(LabFiles, ASignalWhileTheFilesOpenLeavesNoTemporaryFile) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        const TempDir folder;
        ASSERT_EQ(::mkfifo((folder.path() / "pipe.svg").c_str(), 0644), 0);
        support::Child lab({TTT_LAB_PATH, "study", "--runs", "3", "--first", "1", "--blocks", "1",
                            "--csv", "c.csv", "--svg", "pipe.svg"},
                           folder.path());
        ASSERT_TRUE(waitFor([&] { return holdsATemporaryFile(folder.path()); }));
        lab.signal(signal);
        const support::Ending ending = lab.wait();
        EXPECT_TRUE(ending.signaled) << signal;
        EXPECT_EQ(ending.signal, signal);
        EXPECT_EQ(listing(folder.path()), "pipe.svg fifo\n") << signal;
    }
}

// A wait to open a FIFO that has no reader ends at the first signal: summarize dies by it,
// and a study takes a Ctrl-C as the end of the wait, reports that nothing was done and
// dies by it too; so does a session of play whose record waits for its reader.
TEST(LabFiles, AWaitForAFifosReaderEndsAtTheFirstSignal) {
    struct Case {
        std::vector<std::string> command;
        int signal;
    };
    const std::string lab = TTT_LAB_PATH;
    const Case cases[] = {
        {{lab, "summarize", "c.csv", "--svg", "pipe"}, SIGINT},
        {{lab, "summarize", "c.csv", "--svg", "pipe"}, SIGTERM},
        {{lab, "summarize", "c.csv", "--svg", "pipe"}, SIGHUP},
        {{lab, "study", "--runs", "3", "--first", "1", "--csv", "pipe"}, SIGINT},
        {{lab, "study", "--runs", "3", "--first", "1", "--svg", "pipe", "--csv", "c2.csv"}, SIGINT},
        {{lab, "play", "7", "--record", "pipe"}, SIGINT},
        {{lab, "play", "7", "--record", "pipe"}, SIGTERM},
        {{lab, "play", "7", "--record", "pipe"}, SIGHUP},
    };
    for (const Case& c : cases) {
        const TempDir folder;
        ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0644), 0);
        std::ofstream(folder.path() / "c.csv")
            << "start_second,subjects,block,block_losses,total_losses,total_games,"
               "percent_not_lost,cycles\n7,7000,1,3,3,10,70,150\n";
        support::Child child(c.command, folder.path());
        if (c.command[1] == "summarize") {
            // It catches no signal: whenever one comes, it ends the program.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else {
            // Once the handler is there, a signal ends the wait whenever it comes: before
            // the wait has begun as well as during it.
            ASSERT_TRUE(child.catches(c.signal, std::chrono::seconds(20))) << c.command[1];
        }
        child.signal(c.signal);
        std::string out;
        for (std::string got; !(got = child.readSome(std::chrono::seconds(5))).empty();) {
            out += got;
        }
        const support::Ending ending = child.wait();
        EXPECT_TRUE(ending.signaled) << c.command[1] << " " << c.signal;
        EXPECT_EQ(ending.signal, c.signal) << c.command[1];
        if (c.command[1] == "study") {
            EXPECT_TRUE(out.starts_with("Interrupted after 0 of 3 runs.\nNo run was completed.\n"))
                << out;
        }
        EXPECT_EQ(listing(folder.path()).find(".tmp"), std::string::npos);
        EXPECT_FALSE(fs::exists(folder.path() / "c2.csv")) << "nothing written";
    }
}

// A session of play keeps every game it finishes in its record as the game ends, and SIGTERM
// or SIGHUP (a terminal closed) ends it as Ctrl-C does: with its tally, the record complete.
TEST(LabFiles, PlayKeepsEachFinishedGameAndEndsByTermOrHupWithItsRecord) {
    for (const char* signal : {"TERM", "HUP", "INT"}) {
        const TempDir folder;
        // The moves come through a FIFO that the shell holds open, so that the session waits
        // for more while the signal comes; with job control, as in a terminal, a command in
        // the background takes Ctrl-C.
        const ShellRun run = runShell(
            std::string(
                "set -m; mkfifo in; $LAB play 1767225619 --first you --record r.txt < in > $OUT "
                "2> $ERR & lab=$!; exec 3> in; printf '5\\n1\\n3\\n7\\n9\\n2\\n4\\n6\\n8\\n' >&3; "
                "sleep 1.5; kill -") +
                signal + " $lab; wait $lab; echo status $? >> $OUT; exec 3>&-; rm in",
            folder.path());
        const std::string record = readFile(folder.path() / "r.txt");
        EXPECT_TRUE(
            record.starts_with("tictactoe-lab play record: second 1767225619, blocks 10, "
                               "not learning\nyou b2 "))
            << signal << ": " << record;
        EXPECT_EQ(std::count(record.begin(), record.end(), '\n'), 2) << signal << record;
        EXPECT_NE(run.out.find("\nYou won 1, drew 0 and lost 0 of 1 game.\n"), std::string::npos)
            << signal << ": " << run.out;
        EXPECT_NE(run.out.find("status 0"), std::string::npos) << signal << ": " << run.out;
        EXPECT_EQ(listing(folder.path()).find(".tmp"), std::string::npos);
    }
}

// Out of memory or threads, a command says so and ends with status 1, leaving no temporary
// file: a study whose runs cannot have what they need, and an evaluation of a large pool.
TEST(LabFiles, OutOfMemoryOrThreadsEndsWithAMessageAndNoTemporaryFile) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit a limit of the address space";
#endif
    const struct {
        const char* command;
        const char* limit;
    } cases[] = {
        {"study --runs 64 --first 7 --blocks 1 --attempts 100000 --quality --jobs 64 --csv x.csv",
         "400000"},
        {"study --runs 8 --first 7 --blocks 1 --attempts 100000 --jobs 8 --csv x.csv "
         "--svg x.svg",
         "120000"},
        {"evaluate 7 --blocks 1 --attempts 100000 --csv x.csv", "70000"},
    };
    for (const auto& c : cases) {
        const TempDir folder;
        const ShellRun run = runShell(
            std::string("ulimit -v ") + c.limit + "; $LAB " + c.command + " > $OUT 2> $ERR",
            folder.path());
        EXPECT_EQ(run.status, 1) << c.command << ": " << run.errors;
        EXPECT_TRUE(run.errors.find(": out of memory\n") != std::string::npos ||
                    run.errors.find(": out of threads: ") != std::string::npos)
            << c.command << ": " << run.errors;
        EXPECT_EQ(listing(folder.path()), "") << c.command;
    }
}

// A study that a signal ends dies by that signal, after its clean-up, so that whoever
// started it sees how it ended: a shell then stops its script.
TEST(LabFiles, TheLabDiesByTheSignalThatEndsIt) {
    struct Case {
        const char* what;
        std::vector<int> signals;
        bool reports;        // whether it reports the runs completed first
        const char* blocks;  // many, so that runs are in flight when a second signal comes
    };
    const Case cases[] = {
        {"one Ctrl-C: the runs in flight, the files and the summary", {SIGINT}, true, "50"},
        {"a second Ctrl-C: at once", {SIGINT, SIGINT}, false, "1000"},
        {"SIGTERM: at once", {SIGTERM}, false, "1000"},
        {"SIGHUP: at once", {SIGHUP}, false, "1000"},
    };
    for (const Case& c : cases) {
        const TempDir folder;
        support::Child lab({TTT_LAB_PATH, "study", "--runs", "100000", "--first", "1", "--blocks",
                            c.blocks, "--jobs", "2", "--csv", "c.csv"},
                           folder.path());
        ASSERT_TRUE(waitFor([&] { return holdsATemporaryFile(folder.path()); }));
        std::string out;
        for (const int signal : c.signals) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            lab.signal(signal);
        }
        for (std::string piece; !(piece = lab.readSome(std::chrono::seconds(30))).empty();) {
            out += piece;
        }
        const support::Ending ending = lab.wait();
        EXPECT_TRUE(ending.signaled) << c.what;
        EXPECT_EQ(ending.signal, c.signals.back()) << c.what;
        EXPECT_EQ(out.starts_with("Interrupted after "), c.reports) << c.what << ": " << out;
        EXPECT_EQ(fs::exists(folder.path() / "c.csv"), c.reports) << c.what;
        EXPECT_FALSE(holdsATemporaryFile(folder.path())) << c.what;
    }
}

}  // namespace
}  // namespace ttt
