/*
 * Builds the lab's documentation as text in memory: manual pages in roff and a bash completion
 * script, each paired with a relative path. The fixed prose stands here, while the command lists,
 * the examples and the description come from the same sources as the lab's help, so a command
 * added to the table appears in both. documentationFiles gathers everything and writes nothing to
 * disk itself.
 */
#include "lab/manual.h"

#include "cli/manual.h"
#include "lab/lab.h"

namespace ttt::lab {

namespace {

// The adjacent literals join at compile time, so TTT_VERSION must be a string literal. All the
// manual pages carry this one string.
constexpr std::string_view Version = "tictactoe-lab " TTT_VERSION;

// The page is built strictly in order. A roff request such as .SH counts only at the start of a
// line, so each piece has to end its last line before the next begins. Fixed text carries its roff
// escapes by hand, with every backslash doubled for C++, while text taken from the commands and
// examples goes through roffText.
std::string labPage() {
    std::string text = cli::pageHeading(
        "tictactoe-lab", Version, "learning curves, replays and judgements of tictactoe-learner");
    text +=
        ".SH SYNOPSIS\n.B tictactoe\\-lab\n\\fICOMMAND\\fR [\\fIOPTIONS\\fR]\n.br\n"
        ".B tictactoe\\-lab help\n[\\fICOMMAND\\fR]\n.br\n"
        ".B tictactoe\\-lab \\-\\-version\n";
    text += cli::pageSection("description", LabDescription);
    text += ".SH COMMANDS\n";
    for (const Command* command : labCommands()) {
        // After .TP the first line is the tag, here the bold name, and the lines below it are the
        // indented body: the summary, then a reference to the command's own page. That reference
        // must agree with the file name that documentationFiles gives the page.
        text += ".TP\n\\fB" + cli::roffText(command->name) + "\\fR\n" +
                cli::roffText(command->summary) + "\n.br\nSee \\fBtictactoe\\-lab\\-" +
                cli::roffText(command->name) + "\\fR(1).\n";
    }
    text +=
        ".SH OPTIONS\n.TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n"
        "show the help, or with a command the help of that command, as \\fBhelp\\fR does\n"
        ".TP\n\\fB\\-\\-version\\fR\nshow the name and the version of the project\n";
    // This prose is written by hand, so a change to an exit status in the code has to be repeated
    // here. The 130 is 128 plus 2, the number of SIGINT.
    text += cli::pageSection(
        "exit status",
        "0 when the command did its work. 1 when its output could not be written (standard "
        "output closed, a full disk, a pipe whose reader has gone), or when the machine ran "
        "out of memory or threads. 2 for a command line that cannot be run, a file that "
        "cannot be written or a file that cannot be read or used; the message names the "
        "problem. After a study stopped by Ctrl-C has reported the runs completed, or a wait "
        "for a FIFO's reader was given up, the lab ends by that signal, so that a shell sees "
        "it (130 for Ctrl-C).");
    text += cli::pageSection(
        "files",
        "The lab reads no file of its own and keeps none. It writes only the files that its "
        "options name: a study's CSV and picture, evaluate's CSV, and summarize's picture, "
        "each under a temporary name beside its target, renamed over it when complete; a "
        "replaced file keeps its mode. summarize reads the CSV files that it is given.");
    text += cli::pageSection(
        "signals",
        "The first Ctrl-C (SIGINT) stops a study after the runs in flight: it reports them, "
        "puts them beside a file that it would have replaced, and ends by the signal. A "
        "second Ctrl-C, SIGTERM or SIGHUP ends it at once, its temporary files removed. A "
        "session of play ends at Ctrl-C, SIGTERM or SIGHUP (a terminal closed) with its tally "
        "and its record, which keeps every game as it ends. A wait to open a FIFO ends at the "
        "first signal.");
    // Between .nf and .fi roff does not fill lines, which keeps each example on a line of its own.
    text += ".SH EXAMPLES\n.nf\n";
    for (const std::string_view example : labExamples()) {
        text += cli::roffText(example) + "\n";
    }
    // The line is left open so that each command can add its reference with a leading comma; the
    // newline comes with the return.
    text += ".fi\n.SH SEE ALSO\n\\fBtictactoe\\-learner\\fR(1)";
    for (const Command* command : labCommands()) {
        text += ", \\fBtictactoe\\-lab\\-" + cli::roffText(command->name) + "\\fR(1)";
    }
    return text + "\n";
}

// Describes the learner program rather than the lab. No part of it is drawn from the learner's
// code, so the figures for blocks, cycles and screen rows must be kept in step by hand.
std::string learnerPage() {
    std::string text = cli::pageHeading("tictactoe-learner", Version,
                                        "a console program that teaches itself tic-tac-toe");
    text += ".SH SYNOPSIS\n.B tictactoe\\-learner\n";
    text += cli::pageSection(
        "description",
        "tictactoe-learner plays game after game against a built-in perfect player, the "
        "teacher, which picks every move by a complete minimax search. The learner knows "
        "nothing of the rules beyond which cells are empty: it describes each position by a "
        "pool of several thousand random Boolean formulas over the cells, and for every cell "
        "and formula it keeps the outcomes of the games in which it moved there. Training "
        "games are played with random moves; every 120 cycles a test block of ten games "
        "begins, in which it plays its greedy move, with the board on screen. After the tenth "
        "block it waits for a keystroke.\n\nIt takes no arguments and reads no file. Each run "
        "seeds its generator from the clock, so each second gives another run; "
        "tictactoe-lab(1) replays any of them.");
    // The rounding matters when reading row 10: by this description, 20 games not lost out of 30
    // are 66.7 percent and show as 67.
    text += cli::pageSection(
        "screen",
        "The program writes at fixed places of the terminal and never clears it. Rows 1 and "
        "2: a dot for each thousand attempts at a random formula, then the size of the pool. "
        "Rows 4 to 6: the board of the last game shown, C the teacher, A the learner, . an "
        "empty cell. Row 8: the training cycle. Row 9: the teacher's wins in the last block "
        "of ten test games. Row 10: the test games played so far and the share of them not "
        "lost, in whole percent, rounded up. Row 12: the closing prompt.");
    text += cli::pageSection(
        "the prompt",
        "Done! Type a character to continue... Any character other than a blank, a tab or a "
        "line end ends the program (on a line-buffered terminal, once Enter is pressed); so "
        "does the end of the input.");
    text += cli::pageSection(
        "exit status",
        "0, or 1 when the output could not be written: the run still ends normally, and a "
        "message on standard error says so.");
    return text + ".SH SEE ALSO\n\\fBtictactoe\\-lab\\fR(1)\n";
}

}  // namespace

// Returns pairs of path and content, with paths relative to a directory that the caller chooses.
// With the eight commands of the table that makes eleven files: two general pages, one page for
// each command, and the completion script last.
std::vector<std::pair<std::string, std::string>> documentationFiles() {
    std::vector<std::pair<std::string, std::string>> files = {
        {"man1/tictactoe-lab.1", labPage()},
        {"man1/tictactoe-learner.1", learnerPage()},
    };
    for (const Command* command : labCommands()) {
        // A command named "study" gives man1/tictactoe-lab-study.1, the name by which the lab's
        // page refers to it.
        files.emplace_back("man1/tictactoe-lab-" + std::string(command->name) + ".1",
                           cli::commandPage("tictactoe-lab", Version, *command));
    }
    // The completion is built from the same command table as the pages, so the two cannot list
    // different commands.
    files.emplace_back("completions/tictactoe-lab",
                       cli::bashCompletion("tictactoe-lab", labCommands()));
    return files;
}

}  // namespace ttt::lab
