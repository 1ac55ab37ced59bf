#include <optional>
#include <string>

#include "cli/format.h"
#include "cli/line_input.h"
#include "driver/program.h"
#include "driver/training.h"
#include "explain/explanation.h"
#include "explain/learner_text.h"
#include "explain/notation.h"
#include "game/judge.h"
#include "lab/lab.h"
#include "lab/learner_options.h"

namespace ttt::lab {

using cli::Command;
using cli::CommandHelp;
using cli::CommandLine;
using cli::countOf;
using cli::Environment;
using cli::format;
using cli::parseAndRun;
using cli::quoted;
using cli::trimmed;
using explain::CellView;
using explain::Choice;
using explain::choiceOn;
using explain::learnerHeading;
using explain::namedBoard;
using explain::parseCell;
using explain::scoreText;
using explain::trainedLearner;

namespace {

// A line of input longer than this is no move, and the rest of it is not kept.
constexpr std::size_t LongestLine = 256;

struct PlayOptions {
    std::uint32_t second = 0;
    std::uint32_t blocks = RunTestBlocks;
};

const CommandLine<PlayOptions> Line{"play",
                                    {learnersSecond<PlayOptions>(), learnersBlocks<PlayOptions>()}};

const CommandHelp Help{
    .description =
        "Trains the learner of SECOND as tictactoe-learner does when started in that second, "
        "for B test blocks, and lets you play the teacher's side, C, against it (A). Games "
        "alternate who opens, as in a test block: you open games 1, 3, 5 and so on, in any "
        "cell, and the learner the others. The learner plays its greedy move and learns "
        "nothing more.",
    .notes =
        "Give each move on a line of its own, as a cell name, a1 to c3 (a, b, c from the "
        "left, 1, 2, 3 from the top), or as a digit 1 to 9 counted row by row from the top "
        "left. q or the end of the input ends the session. Moves may come from a pipe, one "
        "a line.",
    .examples = {"tictactoe-lab play 1767225619", "printf 'b2\\na1\\n' | tictactoe-lab play 7"},
};

struct Tally {
    int won = 0;
    int drawn = 0;
    int lost = 0;
    std::string text() const {
        return format("won %d, drew %d and lost %d of %s", won, drawn, lost,
                      countOf(static_cast<std::uint64_t>(won + drawn + lost), "game").c_str());
    }
};

class Session {
public:
    Session(const Environment& environment, Learner& learner)
        : environment_(environment), learner_(learner) {}

    // Plays games until the person ends the session, or the output fails.
    void play() {
        std::ostream& out = environment_.out;
        out << "\nYou play C against the learner's A.\n";
        for (int game = 1; playGame(game); ++game) {
        }
        out << "\nYou " << tally_.text() << ".\n";
    }

private:
    // One game, the person opening the odd ones. Returns whether the session goes on.
    bool playGame(int game) {
        std::ostream& out = environment_.out;
        // The person plays the teacher's side, and opens when the teacher would.
        bool personToMove = teacherOpensTestGame(game);
        out << "\nGame " << game << ": " << (personToMove ? "you open." : "the learner opens.")
            << "\n";
        Board board = EmptyBoard;
        while (judge(board) == ResultOpen) {
            if (personToMove) {
                out << "\n" << namedBoard(board, "  ");
                const std::optional<TableCell> move = personsMove(board);
                if (!move) {
                    return false;
                }
                board = withMark(board, *move, MarkTeacher);
            } else {
                learnersMove(board);
            }
            personToMove = !personToMove;
        }
        out << "\n" << namedBoard(board, "  ");
        switch (judge(board)) {
            case ResultTeacherWins:
                ++tally_.won;
                out << "You won.";
                break;
            case ResultLearnerWins:
                ++tally_.lost;
                out << "The learner won.";
                break;
            default:
                ++tally_.drawn;
                out << "A draw.";
        }
        out << " So far you " << tally_.text() << ".\n";
        return static_cast<bool>(out);
    }

    // The person's move, asked for until it names an empty cell; none when the session ends
    // (q, the end of the input, or output that cannot be written).
    std::optional<TableCell> personsMove(const Board& board) {
        std::ostream& out = environment_.out;
        for (;;) {
            out << "Your move (a1 to c3, 1 to 9, or q to quit): " << std::flush;
            const std::optional<cli::InputLine> read =
                out ? cli::readLine(environment_.in, LongestLine) : std::nullopt;
            if (!read) {
                out << "\n";
                return std::nullopt;
            }
            const std::string& line = read->text;
            // Typed moves stand on the terminal already; moves from a pipe are shown, so that
            // the session reads as a whole, with every byte that is not printable escaped.
            if (!environment_.inputIsTerminal) {
                out << (read->tooLong ? cli::printable(line.substr(0, 40)) + "..."
                                      : cli::printable(line))
                    << "\n";
            }
            if (read->tooLong) {
                out << "A line longer than " << LongestLine
                    << " bytes is not a cell: give a1 to c3, or 1 to 9.\n";
            } else if (const std::optional<TableCell> cell = parseCell(line)) {
                if (markAt(board, *cell) == MarkEmpty) {
                    return cell;
                }
                out << cellName(*cell) << " is taken.\n";
            } else if (trimmed(line) == "q" || trimmed(line) == "Q") {
                return std::nullopt;
            } else {
                out << quoted(line) << " is not a cell: give a1 to c3, or 1 to 9.\n";
            }
        }
    }

    // The learner's greedy move, told with its score beside the next best cell's.
    void learnersMove(Board& board) {
        const Choice choice = choiceOn(board, learner_.pool, learner_.cellTables);
        board = withMark(board, choice.taken, MarkLearner);
        std::string told = "The learner takes " + cellName(choice.taken) + " (score " +
                           scoreText(choice.takenCell().score);
        const CellView* next = nullptr;
        for (const CellView& cell : choice.cells) {
            if (cell.cell != choice.taken && (next == nullptr || cell.score > next->score)) {
                next = &cell;
            }
        }
        told += next == nullptr
                    ? ", the only cell left)."
                    : "; next best " + cellName(next->cell) + ", " + scoreText(next->score) + ").";
        environment_.out << told << "\n";
    }

    const Environment& environment_;
    Learner& learner_;
    Tally tally_;
};

int play(std::span<const std::string_view> args, const Environment& environment) {
    return parseAndRun(Line, Help, args, environment, [&](const PlayOptions& options) {
        const auto blocks = static_cast<std::int32_t>(options.blocks);
        const std::unique_ptr<Learner> learner = trainedLearner(options.second, blocks);
        environment.out << learnerHeading(options.second, blocks, *learner);
        Session session(environment, *learner);
        session.play();
        cli::finishOutput(environment.out);
        return 0;
    });
}

}  // namespace

const Command PlayCommand{
    .name = "play",
    .summary = "play against a trained learner",
    .run = play,
    .document = [] { return cli::CommandDoc{.table = Line.table(), .help = Help}; },
};

}  // namespace ttt::lab
