#include "driver/program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixtures.h"
#include "support/screen.h"

namespace ttt {
namespace {

using support::countMarks;
using support::fixedClock;
using support::FixedSecond;
using support::holdsLine;
using support::Screen;

struct RunOutput {
    std::string out;
    std::string errors;
    int status = -1;
};

RunOutput runWith(std::time_t second, const std::string& input = "x\n") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream errors;
    RunOutput run;
    run.status = runProgram(in, out, errors, fixedClock(second));
    run.out = out.str();
    run.errors = errors.str();
    return run;
}

// One whole run with the fixed second, shared by the tests that only read it.
const RunOutput& fixedRun() {
    static const RunOutput run = runWith(FixedSecond);
    return run;
}

std::vector<std::string> matches(const std::string& text, const std::regex& pattern) {
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        found.push_back((*it)[1]);
    }
    return found;
}

TEST(WholeRun, FinalScreenHoldsEveryFixedText) {
    const RunOutput& run = fixedRun();
    EXPECT_EQ(run.status, EXIT_SUCCESS);
    EXPECT_EQ(run.errors, "");
    Screen screen(80, 24);
    screen.play(run.out);
    EXPECT_TRUE(screen.problems().empty()) << screen.problems().front();

    EXPECT_EQ(screen.row(1), "Generating new subjects........Done!");
    const std::regex count("Number of subjects (\\d+)");
    std::smatch subjects;
    const std::string second = screen.row(2);
    ASSERT_TRUE(std::regex_match(second, subjects, count)) << second;
    EXPECT_GT(std::stoi(subjects[1]), 27);
    EXPECT_LE(std::stoi(subjects[1]), 8027);
    EXPECT_EQ(screen.row(3), "");

    for (int row = 4; row <= 6; ++row) {
        EXPECT_TRUE(std::regex_match(screen.row(row), std::regex("   [.CA]{3}"))) << row;
    }
    EXPECT_EQ(screen.row(7), "");
    // Every cycle writes its counter before advancing it, so the last shows one less than
    // the number of cycles.
    const auto cycles = matches(run.out, std::regex("Cycle : (\\d+)"));
    EXPECT_EQ(screen.row(8), "Cycle : " + std::to_string(cycles.size() - 1));
    EXPECT_EQ(screen.text(1, 9, 31), "Absolute scores 10 games: 0 -- ");
    EXPECT_EQ(screen.text(1, 10, 20), "Score in 100 games: ");
    EXPECT_TRUE(std::regex_match(screen.row(10).substr(31), std::regex("\\d{1,3} %")));
    EXPECT_EQ(screen.row(11), "");
    EXPECT_EQ(screen.row(12), "Done! Type a character to continue...");
    for (int row = 13; row <= 24; ++row) {
        EXPECT_EQ(screen.row(row), "") << row;
    }
}

TEST(WholeRun, SameSecondSameBytesAndAnotherSecondAnotherRun) {
    EXPECT_EQ(runWith(FixedSecond).out, fixedRun().out);
    EXPECT_NE(runWith(FixedSecond + 3600).out, fixedRun().out);
}

// Replays the drawn boards to count the test games and their losses without the program's
// books: a board with a single mark opens a test game (the teacher's centre, or the
// learner's first move), and a drawn teacher line in such a game is a loss. The training
// game that a block may find running was opened before the block, so none of its boards
// has a single mark, and its loss does not count.
TEST(WholeRun, ReportedScoresMatchTheBoardsDrawn) {
    const std::string& out = fixedRun().out;
    const std::regex event(
        "\x1b\\[4;4H(.)\x1b\\[4;5H(.)\x1b\\[4;6H(.)\x1b\\[5;4H(.)\x1b\\[5;5H(.)\x1b\\[5;6H(.)"
        "\x1b\\[6;4H(.)\x1b\\[6;5H(.)\x1b\\[6;6H(.)"
        "|\x1b\\[9;32H  \x1b\\[9;32H(\\d+)\x1b\\[10;1HScore in (\\d+) games: "
        "\x1b\\[10;32H       \x1b\\[10;32H(\\d+) %");
    int blockGames = 0;
    int blockLosses = 0;
    int totalLosses = 0;
    int blocks = 0;
    bool inTestGame = false;
    for (std::sregex_iterator it(out.begin(), out.end(), event), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (m[10].matched) {
            ++blocks;
            totalLosses += blockLosses;
            EXPECT_EQ(blockGames, 10) << "block " << blocks;
            EXPECT_EQ(std::stoi(m[10]), blockLosses) << "block " << blocks;
            EXPECT_EQ(std::stoi(m[11]), 10 * blocks);
            EXPECT_EQ(std::stoi(m[12]), 100 - 100 * totalLosses / (10 * blocks));
            blockGames = 0;
            blockLosses = 0;
            inTestGame = false;
            continue;
        }
        const char* glyphs = ".CA";
        Board board{};
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const char glyph = m[1 + 3 * row + column].str()[0];
                board[3 * column + row] =
                    static_cast<std::uint8_t>(std::string_view(glyphs).find(glyph));
            }
        }
        if (countMarks(board, MarkTeacher) + countMarks(board, MarkLearner) == 1) {
            ++blockGames;
            inTestGame = true;
        }
        if (inTestGame && holdsLine(board, MarkTeacher)) {
            ++blockLosses;
            inTestGame = false;
        }
    }
    EXPECT_EQ(blocks, RunTestBlocks);
}

TEST(Program, EndOfInputAtThePromptEndsTheRun) {
    for (const char* input : {"", "  \n\n\t"}) {
        const RunOutput run = runWith(FixedSecond, input);
        EXPECT_EQ(run.status, EXIT_SUCCESS);
        EXPECT_EQ(run.out, fixedRun().out);
    }
}

// A buffer that takes `room` characters and then refuses, as a full disk does.
class FullBuffer : public std::streambuf {
public:
    explicit FullBuffer(std::size_t room) : room_(room) {}

protected:
    int_type overflow(int_type character) override {
        if (room_ == 0) {
            return traits_type::eof();
        }
        --room_;
        return traits_type::not_eof(character);
    }

private:
    std::size_t room_;
};

TEST(Program, OutputThatCannotBeWrittenEndsTheRunWithAFailure) {
    for (const std::size_t room : {std::size_t{0}, std::size_t{5000}}) {
        FullBuffer full(room);
        std::ostream out(&full);
        std::istringstream in("x");
        std::ostringstream errors;
        EXPECT_EQ(runProgram(in, out, errors, fixedClock()), EXIT_FAILURE) << room;
        EXPECT_EQ(errors.str(), "tictactoe-learner: cannot write to standard output\n");
    }
}

}  // namespace
}  // namespace ttt
