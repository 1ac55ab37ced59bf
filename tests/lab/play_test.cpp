// A session of play on piped input, against the learner of a fixed second.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/format.h"
#include "driver/training.h"
#include "explain/choice.h"
#include "explain/notation.h"
#include "game/judge.h"
#include "game/positions.h"
#include "lab/lab.h"
#include "learning/cell_table.h"
#include "learning/greedy_move.h"
#include "play/record.h"
#include "play/session.h"
#include "subjects/encoding.h"
#include "support/fixtures.h"
#include "support/lab_fixtures.h"

namespace ttt::lab {
namespace {

using explain::parseCell;
using play::readRecord;
using play::Record;
using play::RecordedLearner;
using play::recordText;
using play::replayGame;

constexpr std::uint32_t Second = 1767225619;

// What a scripted session should show: the learner's moves in turn, each told with the
// runner-up, and each game's result, found by playing the script against the learner's own
// greedy choices here.
struct Expected {
    std::string input;
    std::vector<std::string> learnerMoves;
    std::vector<std::string> results;
    int won = 0, drawn = 0, lost = 0;
    int notCells = 0, takenCells = 0;  // lines refused
};

std::string signedScore(float score) {
    char text[16];
    std::snprintf(text, sizeof text, "%+.3f", static_cast<double>(score));
    return text;
}

// How the learner's move is told: its cell and score, and the other cell of the highest
// score (the earliest among equals), or that no other cell was left.
std::string toldMove(const GreedyChoice& choice) {
    std::vector<GreedyCandidate> others;
    float taken = 0.0f;
    for (const GreedyCandidate& candidate : choice.scored()) {
        if (candidate.cell == choice.chosen) {
            taken = candidate.score;
        } else {
            others.push_back(candidate);
        }
    }
    std::stable_sort(others.begin(), others.end(),
                     [](const auto& a, const auto& b) { return a.score > b.score; });
    std::string told =
        "The learner takes " + cellName(choice.chosen) + " (score " + signedScore(taken);
    return told + (others.empty() ? ", the only cell left)."
                                  : "; next best " + cellName(others.front().cell) + ", " +
                                        signedScore(others.front().score) + ").");
}

// The person takes the first empty cell of `preference` at every move; before some moves
// it types a line that is no cell, or a cell already taken, and the input ends during the
// fourth game, after its first move.
Expected playScript(Learner& learner, const std::string& preference) {
    Expected expected;
    for (int game = 1; game <= 4; ++game) {
        Board board = EmptyBoard;
        bool personToMove = game % 2 == 1;
        int personMoves = 0;
        while (judge(board) == ResultOpen) {
            if (personToMove) {
                if (game == 4 && personMoves == 1) {
                    return expected;
                }
                TableCell cell(0);
                for (const char c : preference) {
                    cell = *parseCell(std::string(1, c));
                    if (markAt(board, cell) == MarkEmpty) {
                        break;
                    }
                }
                if (personMoves == 1) {
                    expected.input += "not a cell\n";
                    ++expected.notCells;
                }
                if (personMoves == 2) {
                    for (int taken = 0; taken < CellCount; ++taken) {
                        if (markAt(board, TableCell(taken)) != MarkEmpty) {
                            expected.input += "  " + cellName(TableCell(taken)) + "  \n";
                            ++expected.takenCells;
                            break;
                        }
                    }
                }
                // Digits and names in capitals alike.
                std::string name = cellName(cell);
                name[0] = static_cast<char>(name[0] - 'a' + 'A');
                expected.input += personMoves % 2 == 0 ? std::to_string(cell.index + 1) : name;
                expected.input += "\n";
                board = withMark(board, cell, MarkTeacher);
                ++personMoves;
            } else {
                encodeBoard(board, learner.pool);
                const GreedyChoice choice =
                    greedyChoice(board, learner.cellTables, learner.pool.values());
                board = withMark(board, choice.chosen, MarkLearner);
                expected.learnerMoves.push_back(toldMove(choice));
            }
            personToMove = !personToMove;
        }
        switch (judge(board)) {
            case ResultTeacherWins:
                ++expected.won;
                expected.results.push_back("You won.");
                break;
            case ResultLearnerWins:
                ++expected.lost;
                expected.results.push_back("The learner won.");
                break;
            default:
                ++expected.drawn;
                expected.results.push_back("A draw.");
        }
    }
    return expected;
}

// The lines of `text` that begin with `start`, each cut to `length` characters.
std::vector<std::string> linesStarting(const std::string& text, const std::string& start,
                                       std::size_t length) {
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(start);
        if (at != std::string::npos) {
            found.push_back(line.substr(at, length));
        }
    }
    return found;
}

TEST(Play, ASessionOnPipedInputPlaysTheLearnersGreedyMoves) {
    const std::unique_ptr<Learner> learner = trainedLearner(Second, 10);
    for (const std::string preference : {"513798246", "123456789", "987654321"}) {
        const Expected expected = playScript(*learner, preference);
        support::LabSetting setting;
        setting.input = expected.input;
        const support::LabRun run = support::runLabWith({"play", "1767225619"}, setting);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "");

        EXPECT_EQ(linesStarting(run.out, "The learner takes ", 100), expected.learnerMoves)
            << preference;
        std::vector<std::string> inOrder;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            for (const char* result : {"You won.", "A draw.", "The learner won."}) {
                if (line.starts_with(result)) {
                    inOrder.push_back(result);
                }
            }
        }
        EXPECT_EQ(inOrder, expected.results) << preference;
        EXPECT_EQ(linesStarting(run.out, "' is not a cell", 100).size(),
                  static_cast<std::size_t>(expected.notCells));
        EXPECT_EQ(linesStarting(run.out, " is taken.", 100).size(),
                  static_cast<std::size_t>(expected.takenCells));
        const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
        EXPECT_EQ(last, "You won " + std::to_string(expected.won) + ", drew " +
                            std::to_string(expected.drawn) + " and lost " +
                            std::to_string(expected.lost) + " of 3 games.\n")
            << preference;
    }
}

// Piped input is shown as a message shows any text from outside: an escape sequence reaches
// the terminal as "\e", not raw.
TEST(Play, ShowsPipedInputWithItsControlBytesEscaped) {
    support::LabSetting setting;
    setting.input = "\x1b]0;owned\x07\nq\n";
    const support::LabRun run = support::runLabWith({"play", "7", "--blocks", "1"}, setting);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_NE(run.out.find("): \\e]0;owned\\x07\n'\\e]0;owned\\x07' is not a cell"),
              std::string::npos)
        << run.out;
}

// Input that never ends its line: a quarter of a gigabyte of it, made as it is read.
class EndlessLine : public std::streambuf {
public:
    explicit EndlessLine(std::size_t length) : left_(length) {}

private:
    int_type underflow() override {
        if (left_ == 0) {
            if (tail_.empty()) {
                return traits_type::eof();
            }
            setg(tail_.data(), tail_.data(), tail_.data() + tail_.size());
            tail_.clear();
            tail_.shrink_to_fit();
            return traits_type::to_int_type(*gptr());
        }
        const std::size_t step = std::min(left_, chunk_.size());
        left_ -= step;
        setg(chunk_.data(), chunk_.data(), chunk_.data() + step);
        return traits_type::to_int_type(*gptr());
    }

    std::size_t left_;
    std::string chunk_ = std::string(1 << 16, 'x');
    std::string tail_ = "\nq\n";
};

long peakKilobytes() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A line longer than the bound is refused and skipped without being held.
TEST(Play, RefusesALongLineWithoutHoldingIt) {
    EndlessLine line(std::size_t{1} << 28);
    std::istream in(&line);
    std::ostringstream out;
    std::ostringstream errors;
    const long before = peakKilobytes();
    const int status = lab::runLab(std::vector<std::string_view>{"play", "7", "--blocks", "1"},
                                   {.in = in, .out = out, .errors = errors});
    EXPECT_LT(peakKilobytes() - before, 64 * 1024) << "kilobytes more at the peak";
    EXPECT_EQ(status, 0) << errors.str();
    EXPECT_NE(out.str().find("): " + std::string(40, 'x') +
                             "...\nA line longer than 256 bytes is not a cell"),
              std::string::npos);
    EXPECT_TRUE(out.str().ends_with("You won 0, drew 0 and lost 0 of 0 games.\n"));
}

TEST(Play, QuitsOnQAndCountsOnlyTheGamesPlayedOut) {
    support::LabSetting setting;
    setting.input = "b2\n Q \nb1\n";
    const support::LabRun run = support::runLabWith({"play", "7", "--blocks", "1"}, setting);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.ends_with("\nYou won 0, drew 0 and lost 0 of 0 games.\n")) << run.out;
    EXPECT_EQ(linesStarting(run.out, "Your move", 100).size(), 2u) << "nothing read after q";
}

// The person's outcome of a move by a plain search: the best the side to move can force,
// +1 a win of the teacher's mark C, -1 of the learner's A.
int plainValue(const Board& board, bool teacherToMove) {
    switch (judge(board)) {
        case ResultTeacherWins:
            return 1;
        case ResultLearnerWins:
            return -1;
        case ResultDraw:
            return 0;
        default:
            break;
    }
    int best = teacherToMove ? -2 : 2;
    for (int t = 0; t < CellCount; ++t) {
        if (markAt(board, TableCell(t)) == MarkEmpty) {
            const int value =
                plainValue(withMark(board, TableCell(t), teacherToMove ? MarkTeacher : MarkLearner),
                           !teacherToMove);
            best = teacherToMove ? std::max(best, value) : std::min(best, value);
        }
    }
    return best;
}

// help, hint, why, undo and new at the prompt, each answered on its own lines, and a line
// that is none of them named as such.
TEST(Play, CommandsAtThePromptAnswerAndLeaveTheGameAsItWas) {
    const std::unique_ptr<Learner> learner = trainedLearner(Second, 10);
    support::LabSetting setting;
    setting.input = "b2\nhelp\nhint\nwhy\nundo\nundo\nwhat\nNEW\nq\n";
    const support::LabRun run =
        support::runLabWith({"play", "1767225619", "--first", "you"}, setting);
    ASSERT_EQ(run.status, 0) << run.errors;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
    }
    EXPECT_NE(run.out.find("\n  undo  take back your last move and the learner's answer"),
              std::string::npos)
        << run.out;
    // The hint for the board after b2 and the learner's answer.
    const Board board = withMark(withMark(EmptyBoard, TableCell(4), MarkTeacher),
                                 explain::choiceOn(withMark(EmptyBoard, TableCell(4), MarkTeacher),
                                                   learner->pool, learner->cellTables)
                                     .taken,
                                 MarkLearner);
    std::string hint = "Under perfect play from here, you";
    for (const auto& [value, word] :
         {std::pair{1, " win with"}, std::pair{0, " draw with"}, std::pair{-1, " lose with"}}) {
        std::string cells;
        for (int t = 0; t < CellCount; ++t) {
            if (markAt(board, TableCell(t)) == MarkEmpty &&
                plainValue(withMark(board, TableCell(t), MarkTeacher), false) == value) {
                cells += " " + cellName(TableCell(t));
            }
        }
        if (!cells.empty()) {
            hint += (hint.ends_with("you") ? "" : ",") + std::string(word) + cells;
        }
    }
    std::string said = run.out;
    std::replace(said.begin(), said.end(), '\n', ' ');
    EXPECT_NE(said.find(hint), std::string::npos) << hint;
    EXPECT_NE(run.out.find("\nWhen it took a3, the learner's scores, and its outcomes under "
                           "perfect play:\n"),
              std::string::npos)
        << "whose outcomes";
    EXPECT_NE(run.out.find("\n  It takes a3, 0.697 above c3: "), std::string::npos)
        << "why, as explain says it";
    EXPECT_NE(run.out.find("\nTaken back: your b2 and the learner's a3.\n"), std::string::npos);
    EXPECT_NE(run.out.find("\nNothing to take back: you have not moved in this game.\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("\n'what' is not a cell: give a1 to c3, 1 to 9, help, hint, why, "
                           "undo, new or q.\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("\nGame 1 abandoned: it counts as neither won nor lost.\n\nGame 2: "
                           "you open.\n"),
              std::string::npos);
    EXPECT_TRUE(run.out.ends_with("\nYou won 0, drew 0 and lost 0 of 0 games, and abandoned 1.\n"));
}

// --first says who opens every game: the learner's opening stands before the person's
// first prompt, and undo then has nothing of the person's to take back.
TEST(Play, FirstSaysWhoOpensEveryGame) {
    for (const auto& [who, opening] :
         {std::pair{"learner", "\nGame 1: the learner opens.\nThe learner takes "},
          std::pair{"you", "\nGame 1: you open.\n\n     a b c\n"}}) {
        support::LabSetting setting;
        setting.input = "undo\nnew\nq\n";
        const support::LabRun run =
            support::runLabWith({"play", "7", "--blocks", "1", "--first", who}, setting);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.out.find(opening), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string("\nGame 2: ") +
                               (std::string_view(who) == "you" ? "you open" : "the learner opens")),
                  std::string::npos)
            << "the same opener again";
        EXPECT_NE(run.out.find("Nothing to take back: "), std::string::npos);
    }
}

// What a finished game teaches, done plainly: every record of the table of each cell the
// learner took learns the reward on the side that its subject's value then selects, each
// side's mean its sum over its count, the count one more than its games.
class PlainStatistics {
public:
    explicit PlainStatistics(Learner& learner) : learner_(learner) {
        for (std::size_t t = 0; t < CellCount; ++t) {
            const CellTable& table = *learner.cellTables[t];
            for (std::size_t j = 0; j < table.size; ++j) {
                sums_[t].push_back(
                    {table.sumTrue[j], table.countTrue[j], table.sumFalse(j), table.countFalse(j)});
            }
        }
    }

    void learn(const std::vector<std::pair<Board, TableCell>>& moves, float reward) {
        for (const auto& [position, cell] : moves) {
            encodeBoard(position, learner_.pool);
            CellTable& table = *learner_.cellTables[static_cast<std::size_t>(cell.index)];
            for (std::size_t j = 0; j < table.size; ++j) {
                Sums& sums = sums_[static_cast<std::size_t>(cell.index)][j];
                if (learner_.pool.values()[j] != 0) {
                    sums.sumTrue += reward;
                    sums.countTrue += 1.0f;
                    table.meanTrue[j] = sums.sumTrue / sums.countTrue;
                } else {
                    sums.sumFalse += reward;
                    sums.countFalse += 1.0f;
                    table.meanFalse[j] = sums.sumFalse / sums.countFalse;
                }
            }
        }
    }

private:
    struct Sums {
        float sumTrue, countTrue, sumFalse, countFalse;
    };
    Learner& learner_;
    std::array<std::vector<Sums>, CellCount> sums_;
};

// With --learn, each game's learner moves are those of a learner taught the games before
// by the plain update above; the record of the session, loaded again, rebuilds a learner
// that answers as that one on every position it can face.
TEST(Play, WithLearnTheLearnerLearnsFromEachGameAndItsRecordRebuildsIt) {
    const support::TempDir folder;
    const std::string record = (folder.path() / "taught.txt").string();
    // The person gives the cells of a fixed order over and over: a taken one is refused,
    // and the input ends during a later game.
    support::LabSetting setting;
    const std::string order = "513798246";
    std::vector<TableCell> given;
    for (int round = 0; round < 30; ++round) {
        for (const char c : order) {
            setting.input += std::string(1, c) + "\n";
            given.push_back(*parseCell(std::string(1, c)));
        }
    }
    const support::LabRun run = support::runLabWith(
        {"play", "1767225619", "--first", "you", "--learn", "--record", record}, setting);
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.out.find("It learns from every game you finish.\n"), std::string::npos);

    const std::unique_ptr<Learner> taught = trainedLearner(Second, 10);
    PlainStatistics plain(*taught);
    const std::vector<std::string> told = linesStarting(run.out, "The learner takes ", 20);
    std::size_t next = 0;  // of the learner's moves told
    std::size_t read = 0;  // of the lines given
    int games = 0;
    for (;; ++games) {
        Board board = EmptyBoard;
        std::vector<std::pair<Board, TableCell>> moves;
        bool person = true;
        while (judge(board) == ResultOpen && read < given.size()) {
            if (person) {
                while (read < given.size() && markAt(board, given[read]) != MarkEmpty) {
                    ++read;
                }
                if (read == given.size()) {
                    break;
                }
                board = withMark(board, given[read++], MarkTeacher);
            } else {
                const explain::Choice choice =
                    explain::choiceOn(board, taught->pool, taught->cellTables);
                ASSERT_LT(next, told.size()) << "game " << games + 1;
                EXPECT_EQ(told[next++].substr(18, 2), cellName(choice.taken))
                    << "game " << games + 1;
                moves.emplace_back(board, choice.taken);
                board = withMark(board, choice.taken, MarkLearner);
            }
            person = !person;
        }
        if (judge(board) == ResultOpen) {
            break;
        }
        plain.learn(moves, judge(board) == ResultTeacherWins ? -1.0f : 1.0f);
    }
    EXPECT_EQ(next, told.size());
    ASSERT_GE(games, 2) << run.out;

    const Record kept = readRecord(support::readFile(record), "taught.txt");
    EXPECT_EQ(kept.learner,
              (RecordedLearner{.second = Second, .blocks = 10, .learning = true, .settings = {}}));
    EXPECT_EQ(kept.games.size(), static_cast<std::size_t>(games));
    const std::unique_ptr<Learner> rebuilt = trainedLearner(Second, 10);
    for (const Game& game : kept.games) {
        EXPECT_EQ(replayGame(*rebuilt, game, true), std::nullopt);
    }
    for (const Board& position : positionsLearnerFaces()) {
        ASSERT_EQ(explain::choiceOn(position, rebuilt->pool, rebuilt->cellTables).taken,
                  explain::choiceOn(position, taught->pool, taught->cellTables).taken)
            << explain::positionText(position);
    }
    // And the lab loads it so.
    support::LabSetting quit;
    quit.input = "q\n";
    const support::LabRun loaded = support::runLabWith(
        {"play", "1767225619", "--first", "you", "--learn", "--load", record}, quit);
    EXPECT_EQ(loaded.status, 0) << loaded.errors;
    EXPECT_NE(loaded.out.find(cli::format("\nGame %d: you open.\n", games + 1)), std::string::npos)
        << loaded.out;
}

// After a game the session names every learner move that threw a win or a draw away, and
// the explain command that shows why: with every setting of the learner, on lines of its
// own that paste whole into a shell.
TEST(Play, AfterAGameItNamesTheMovesThrownAwayAndTheCommandThatShowsWhy) {
    support::LabSetting setting;
    setting.input = "b2\na1\nc3\nb1\na3\nc1\nc2\n5\n1\n9\n3\n7\n";
    const support::LabRun run =
        support::runLabWith({"play", "1767225702", "--first", "learner", "--blocks", "20",
                             "--opponent", "random", "--attempts", "500", "--interval", "90"},
                            setting);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::size_t note = run.out.find("Against perfect play, its ");
    ASSERT_NE(note, std::string::npos) << run.out;
    const std::size_t commandAt = run.out.find("this shows why:\n", note);
    ASSERT_NE(commandAt, std::string::npos) << run.out;
    std::string command;
    std::istringstream lines(run.out.substr(commandAt + 16));
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80u) << line;
        const bool continues = line.ends_with(" \\");
        command += std::string(cli::trimmed(continues ? line.substr(0, line.size() - 2) : line));
        if (!continues) {
            break;
        }
        command += " ";
    }
    EXPECT_TRUE(
        command.starts_with("tictactoe-lab explain 1767225702 --blocks 20 --opponent "
                            "random --attempts 500 --interval 90 --board "))
        << command;
    std::vector<std::string> words;
    std::istringstream split(command);
    for (std::string word; split >> word;) {
        words.push_back(word);
    }
    const support::LabRun explained =
        support::runLabOn(std::vector<std::string>(words.begin() + 1, words.end()));
    EXPECT_EQ(explained.status, 0) << explained.errors;
    EXPECT_NE(explained.out.find("after 20 test blocks (opponent random, attempts 500, interval "
                                 "90):"),
              std::string::npos)
        << explained.out;
}

// A record that cannot be read, or that this learner does not play so, is refused with the
// line or the game that is wrong.
TEST(Play, RefusesARecordItCannotReplay) {
    const support::TempDir folder;
    const std::string header = "tictactoe-lab play record: second 1767225619, blocks 10, ";
    struct Case {
        std::string text;
        std::vector<std::string_view> more;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a game\n", {}, "record.txt:1: not a record of play"},
        {header + "learning\nyou b2 a3 won\n", {}, "record.txt:2: the moves do not end the game"},
        {header + "learning\nyou b2 b2 abandoned\n", {}, "record.txt:2: move 2, 'b2', is not"},
        {header + "learning\nthey b2 abandoned\n", {}, "record.txt:2: a game begins with who"},
        {header + "learning\nyou b2 a1 abandoned\n",
         {},
         "game 1: on .../.C./... the learner takes a3, not a1"},
        {header + "not learning\n", {}, "was played without --learn; leave it out"},
        {"tictactoe-lab play record: second 7, blocks 10, learning\n",
         {},
         "is of second 7 after 10 test blocks"},
        {header + "opponent random, learning\n",
         {},
         "was played against a learner trained with opponent random; give the same settings"},
        {header + "learning\n",
         {"--interval", "200"},
         "was played against a learner of the program's settings; give the same settings"},
        {header + "interval 200, opponent random, learning\n", {}, "the learner is named as"},
        {header + "attempts 0, learning\n", {}, "the learner is named as"},
        {header + "opponent mixed:0x, learning\n", {}, "the learner is named as"},
        {"tictactoe-lab play record: second 7, blocks 0, learning\n", {}, "is named as"},
    };
    for (const Case& c : cases) {
        const std::string path = (folder.path() / "record.txt").string();
        std::ofstream(path) << c.text;
        std::vector<std::string_view> args{"play", "1767225619", "--learn", "--load", path};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const support::LabRun run = support::runLabWith(args);
        EXPECT_EQ(run.status, 2) << c.text;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace ttt::lab
