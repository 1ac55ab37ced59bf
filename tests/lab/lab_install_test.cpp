// The lab as a user installs it: into a prefix of its own, with its manual pages and its
// bash completion, all three made from the commands' tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/process.h"

namespace ttt {
namespace {

using support::readFile;
using support::runShell;
using support::ShellRun;
using support::TempDir;

namespace fs = std::filesystem;

// Both paths point into the build tree, so the tests that use them read the generated files
// without an install. TTT_BUILD_DIR must be a string literal, since a test below joins it to its
// neighbours at compile time.
const fs::path Pages = fs::path(TTT_BUILD_DIR) / "share" / "man1";
const fs::path Completion = fs::path(TTT_BUILD_DIR) / "share" / "completions" / "tictactoe-lab";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the newline, and a newline at the very end adds no line: "a\n\nb\n" gives "a",
    // "" and "b", and an empty text gives no line at all. The blank line kept in the middle is
    // what commands() stops at.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The commands that the lab's help lists.
std::vector<std::string> commands() {
    const TempDir folder;
    const ShellRun run = runShell("$LAB --help > $OUT", folder.path());
    std::vector<std::string> names;
    bool listing = false;
    for (const std::string& line : linesOf(run.out)) {
        if (line == "Commands:") {
            listing = true;
        } else if (listing && line.empty()) {
            // The first blank line closes the list, so that indented lines of a later section are
            // not taken for commands.
            break;
        } else if (listing) {
            // A name starts after two blanks and ends before the next one. In "  study  ..." the
            // blank is found at 7, and 7 - 2 takes the five letters of "study". With no further
            // blank the count is huge and substr stops at the line's end.
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return names;
}

// The words that the completion offers after `words`, the last of them being completed.
std::string completed(const std::string& words, const fs::path& folder) {
    // The script does by hand what bash does at the Tab key: it fills COMP_WORDS, points
    // COMP_CWORD at the last word and calls the function. `words` goes in unquoted, so the shell
    // splits it and '' becomes an empty last word: "tictactoe-lab study --runs ''" makes four
    // words and a COMP_CWORD of 3. With no reply, echo still writes a newline.
    const ShellRun run = runShell("source '" + Completion.string() + "'\nCOMP_WORDS=(" + words +
                                      ")\nCOMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
                                      "_tictactoe_lab\necho \"${COMPREPLY[*]}\" > $OUT",
                                  folder);
    return run.out;
}

// The completion's words after `words`, counted: "2: a b".
std::string replies(const std::string& words, const fs::path& folder) {
    // Joined by blanks, one reply "my study.csv" looks the same as the two replies "my" and
    // "study.csv". The count in front tells them apart: 1 against 2.
    const ShellRun run =
        runShell("source '" + Completion.string() + "'\nCOMP_WORDS=(" + words +
                     ")\nCOMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
                     "_tictactoe_lab\necho \"${#COMPREPLY[@]}: ${COMPREPLY[*]}\" > $OUT",
                 folder);
    return run.out;
}

TEST(LabInstall, AnInstallIntoAPrefixGivesWorkingCommandsWithTheirPagesAndCompletion) {
    const TempDir folder;
    // What follows the install runs from the prefix, and a failed install ends the script before
    // it. The order of the lines that go to $OUT matters: the version comes first and "learner"
    // second, because the checks read them by index.
    const ShellRun run =
        runShell("cmake --install '" TTT_BUILD_DIR
                 "' --prefix \"$DIR/p\" > /dev/null || exit 1\n"
                 "p/bin/tictactoe-lab --version > $OUT\n"
                 "p/bin/tictactoe-lab study --runs 1 --first 7 --blocks 1 > study.txt 2> $ERR\n"
                 "p/bin/tictactoe-lab replay 7 < /dev/null > replay.txt\n"
                 "p/bin/tictactoe-learner < /dev/null > /dev/null && echo learner >> $OUT\n"
                 "ls p/share/man/man1 p/share/bash-completion/completions >> $OUT",
                 folder.path());
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("tictactoe-lab (tictactoe-learner) ")) << run.out;
    EXPECT_EQ(lines[1], "learner");
    // A page for the lab, the program and every command that the lab's help lists,
    // compressed.
    std::vector<std::string> pages = {"tictactoe-lab.1.gz", "tictactoe-learner.1.gz"};
    for (const std::string& command : commands()) {
        pages.push_back("tictactoe-lab-" + command + ".1.gz");
    }
    // Finding each expected page does not rule out a surplus one, so the count below must match
    // too: nine commands would make eleven pages, no more and no fewer.
    for (const std::string& page : pages) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), page), lines.end()) << page;
    }
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.ends_with(".1.gz"); }),
              static_cast<std::ptrdiff_t>(pages.size()));
    // ls puts the completion file on a line of its own. The whole line is compared, so a page
    // whose name merely begins the same way does not count.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "tictactoe-lab"), lines.end());
    EXPECT_TRUE(readFile(folder.path() / "study.txt").starts_with("1 run of 1 test block"));
    EXPECT_NE(readFile(folder.path() / "replay.txt").find("Done! Type a character to continue..."),
              std::string::npos);
}

TEST(LabInstall, EveryPageRendersWithoutAWarning) {
    if (std::system("command -v groff > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "groff is not installed (Debian's package groff-base)";
    }
    std::size_t pages = 0;
    for (const auto& entry : fs::directory_iterator(Pages)) {
        // extension() gives what follows the last dot, with the dot: a compressed page "x.1.gz"
        // has ".gz" and is passed over.
        if (entry.path().extension() != ".1") {
            continue;
        }
        const TempDir folder;
        // groff's -ww turns on all its warnings and -z drops the formatted text, so what it leaves
        // is its complaints. man then renders the same file at 80 columns and adds its own to
        // them. col -b takes out the backspaces of overstruck bold, without which "NAME" might not
        // be found as plain text.
        const ShellRun run = runShell("groff -man -ww -z '" + entry.path().string() +
                                          "' 2> $ERR\n"
                                          "MANWIDTH=80 man -l '" +
                                          entry.path().string() + "' 2>> $ERR | col -b > $OUT",
                                      folder.path());
        EXPECT_EQ(run.errors, "") << entry.path();
        EXPECT_NE(run.out.find("NAME"), std::string::npos) << entry.path();
        ++pages;
    }
    // The loop judges the pages that are there; this count notices one that is not.
    EXPECT_EQ(pages, commands().size() + 2) << "a page per command, the lab's and the program's";
}

// The options of each command, as its help lists them, as its page does and as the
// completion offers them after it: the same, since all three come from one table.
TEST(LabInstall, TheHelpThePageAndTheCompletionNameTheSameOptions) {
    const TempDir folder;
    for (const std::string& command : commands()) {
        const ShellRun help = runShell("$LAB " + command + " --help > $OUT", folder.path());
        std::set<std::string> inHelp;
        for (const std::string& line : linesOf(help.out)) {
            if (line.starts_with("  --")) {
                // For "  --runs N" the next blank is at 8, and 8 - 2 characters from 2 on give
                // "--runs".
                inHelp.insert(line.substr(2, line.find(' ', 2) - 2));
            }
        }
        // Put in by hand, whatever form its line in the help has; a set holds it once even if the
        // loop found it already.
        inHelp.insert("--help");
        std::set<std::string> inPage;
        const std::vector<std::string> page =
            linesOf(readFile(Pages / ("tictactoe-lab-" + command + ".1")));
        // Written as i + 1 < size, the condition keeps page[i + 1] in range and also holds for an
        // empty page, where size() - 1 would wrap round to a huge number.
        for (std::size_t i = 0; i + 1 < page.size(); ++i) {
            if (page[i] == ".TP" && page[i + 1].starts_with("\\fB\\-\\-")) {
                // In "\fB\-\-runs\fR" the name starts after the three characters of \fB and \fR is
                // found at 11, so eight characters are taken: "\-\-runs". Without its backslashes
                // that is "--runs".
                std::string name = page[i + 1].substr(3, page[i + 1].find("\\fR") - 3);
                name.erase(std::remove(name.begin(), name.end(), '\\'), name.end());
                inPage.insert(name);
            } else if (page[i] == ".TP" && page[i + 1].starts_with("\\fB\\-h\\fR")) {
                // This entry opens with the short form, which the test above does not match, so it
                // is entered under its long name.
                inPage.insert("--help");
            }
        }
        std::set<std::string> inCompletion;
        std::istringstream words(completed("tictactoe-lab " + command + " --", folder.path()));
        for (std::string word; words >> word;) {
            inCompletion.insert(word);
        }
        // Three empty sets would agree with one another; this makes sure that there was something
        // to compare.
        EXPECT_FALSE(inHelp.empty()) << command;
        EXPECT_EQ(inPage, inHelp) << command;
        EXPECT_EQ(inCompletion, inHelp) << command;
    }
}

// make install takes a prefix as one word, whatever it holds: blanks, quotes, a semicolon.
TEST(LabInstall, MakeInstallTakesAnyPrefixAsOneWord) {
    const TempDir folder;
    for (const std::string prefix : {"with space", "it's \"quoted\"", "a;touch owned"}) {
        const std::string quoted = "'" + std::string(prefix) + "'";
        std::string escaped;
        for (const char c : quoted.substr(1, quoted.size() - 2)) {
            // Within single quotes a shell cannot escape a quote, so each one closes the quoting,
            // adds an escaped quote and opens it again: it's becomes it'\''s.
            escaped += c == '\'' ? std::string("'\\''") : std::string(1, c);
        }
        // "$DIR" in double quotes is expanded by the shell while the prefix in single quotes is
        // not; with no blank between them they form one word.
        const ShellRun run = runShell("make -s -C '" TTT_SOURCE_DIR
                                      "' install BUILD_DIR='" TTT_BUILD_DIR "' PREFIX=\"$DIR\"/'" +
                                          escaped + "' > $OUT 2> $ERR",
                                      folder.path());
        EXPECT_EQ(run.status, 0) << prefix << ": " << run.errors;
        // The program must lie under the literal name. Split at its blank, "with space" would have
        // installed into "with".
        EXPECT_TRUE(fs::exists(folder.path() / prefix / "bin" / "tictactoe-lab")) << prefix;
        EXPECT_FALSE(fs::exists(folder.path() / "owned")) << "nothing ran from the prefix";
    }
}

TEST(LabInstall, TheCompletionOffersCommandsOptionsAndFiles) {
    const TempDir folder;
    std::ofstream(folder.path() / "runs.csv") << "\n";
    // The blank in this name is what the two checks with replies() at the end are about.
    std::ofstream(folder.path() / "my study.csv") << "\n";
    EXPECT_EQ(completed("tictactoe-lab st", folder.path()), "study\n");
    // The replies are compared as one string, so their order counts as well: explain comes before
    // evaluate, not by the alphabet.
    EXPECT_EQ(completed("tictactoe-lab e", folder.path()), "explain evaluate\n");
    EXPECT_EQ(completed("tictactoe-lab h", folder.path()), "help\n");
    EXPECT_EQ(completed("tictactoe-lab help su", folder.path()), "summarize\n");
    EXPECT_EQ(completed("tictactoe-lab --help st", folder.path()), "study\n");
    EXPECT_EQ(completed("tictactoe-lab study --s", folder.path()), "--shard --svg\n");
    EXPECT_EQ(completed("tictactoe-lab study --csv ru", folder.path()), "runs.csv\n");
    EXPECT_EQ(completed("tictactoe-lab summarize ru", folder.path()), "runs.csv\n");
    EXPECT_EQ(completed("tictactoe-lab study --runs ''", folder.path()), "\n") << "a number";
    EXPECT_EQ(completed("tictactoe-lab explain 7 --color a", folder.path()), "auto always\n")
        << "the words an option takes";
    EXPECT_EQ(completed("tictactoe-lab study --opponent ''", folder.path()),
              "perfect random mixed:\n");
    EXPECT_EQ(completed("tictactoe-lab play 7 --opponent m", folder.path()), "mixed:\n");
    // A file whose name holds a blank is one word.
    EXPECT_EQ(replies("tictactoe-lab compare my", folder.path()), "1: my study.csv\n");
    EXPECT_EQ(replies("tictactoe-lab study --csv my", folder.path()), "1: my study.csv\n");
}

}  // namespace
}  // namespace ttt
