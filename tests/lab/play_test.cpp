// A session of play on piped input, against the learner of a fixed second.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "explain/explanation.h"
#include "explain/notation.h"
#include "game/judge.h"
#include "lab/lab.h"
#include "learning/greedy_move.h"
#include "subjects/encoding.h"
#include "support/fixtures.h"
#include "support/lab_fixtures.h"

namespace ttt::lab {
namespace {

using explain::parseCell;
using explain::trainedLearner;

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

}  // namespace
}  // namespace ttt::lab
