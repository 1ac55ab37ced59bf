#include "driver/program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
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
using support::occurrences;
using support::ProgramRun;
using support::runProgramAt;
using support::Screen;
using support::splitWrites;
using support::Write;

// One whole run with the fixed second, shared by the tests that only read it.
const ProgramRun& fixedRun() {
    static const ProgramRun run = runProgramAt(FixedSecond);
    return run;
}

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

TEST(WholeRun, FinalScreenHoldsEveryFixedText) {
    const ProgramRun& run = fixedRun();
    EXPECT_EQ(run.status, EXIT_SUCCESS);
    EXPECT_EQ(run.errors, "");
    Screen screen(80, 24);
    screen.play(run.out);
    EXPECT_TRUE(screen.problems().empty()) << screen.problems().front();

    EXPECT_EQ(screen.row(1), "Generating new subjects........Done!");
    const std::string prefix = "Number of subjects ";
    const std::string second = screen.row(2);
    ASSERT_EQ(second.substr(0, prefix.size()), prefix);
    ASSERT_TRUE(allDigits(second.substr(prefix.size()))) << second;
    EXPECT_GT(std::stoi(second.substr(prefix.size())), 27);
    EXPECT_LE(std::stoi(second.substr(prefix.size())), 8027);
    EXPECT_EQ(screen.row(3), "");

    for (int row = 4; row <= 6; ++row) {
        const std::string line = screen.row(row);
        ASSERT_EQ(line.size(), 6u) << row;
        EXPECT_EQ(line.substr(0, 3), "   ");
        EXPECT_EQ(line.find_first_not_of(".CA", 3), std::string::npos) << line;
    }
    EXPECT_EQ(screen.row(7), "");
    // Every cycle writes its counter before advancing it, so the last shows one less than
    // the number of cycles.
    const std::size_t cycles = occurrences(run.out, "Cycle : ");
    EXPECT_EQ(screen.row(8), "Cycle : " + std::to_string(cycles - 1));
    EXPECT_EQ(screen.text(1, 9, 31), "Absolute scores 10 games: 0 -- ");
    EXPECT_EQ(screen.text(1, 10, 20), "Score in 100 games: ");
    const std::string percent = screen.row(10).substr(31);
    ASSERT_GE(percent.size(), 3u);
    EXPECT_TRUE(allDigits(percent.substr(0, percent.size() - 2))) << percent;
    EXPECT_EQ(percent.substr(percent.size() - 2), " %");
    EXPECT_EQ(screen.row(11), "");
    EXPECT_EQ(screen.row(12), "Done! Type a character to continue...");
    for (int row = 13; row <= 24; ++row) {
        EXPECT_EQ(screen.row(row), "") << row;
    }
}

TEST(WholeRun, SameSecondSameBytesAndAnotherSecondAnotherRun) {
    EXPECT_EQ(runProgramAt(FixedSecond).out, fixedRun().out);
    EXPECT_NE(runProgramAt(FixedSecond + 3600).out, fixedRun().out);
}

// Replays the drawn boards to count the test games and their losses without the program's
// books: a board with a single mark opens a test game (the teacher's centre, or the
// learner's first move), and a drawn teacher line in such a game is a loss. The training
// game that a block may find running was opened before the block, so none of its boards
// has a single mark, and its loss does not count.
TEST(WholeRun, ReportedScoresMatchTheBoardsDrawn) {
    const std::vector<Write> writes = splitWrites(fixedRun().out);
    int blockGames = 0;
    int blockLosses = 0;
    int totalLosses = 0;
    int blocks = 0;
    bool inTestGame = false;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const Write& write = writes[i];
        if (write.column == 32 && write.row == 9 && write.text == "  ") {
            // The report: blanks, the block's losses, the total line, blanks, the percentage.
            ASSERT_LT(i + 4, writes.size());
            ++blocks;
            totalLosses += blockLosses;
            EXPECT_EQ(blockGames, 10) << "block " << blocks;
            EXPECT_EQ(writes[i + 1].text, std::to_string(blockLosses)) << "block " << blocks;
            EXPECT_EQ(writes[i + 2].text, "Score in " + std::to_string(10 * blocks) + " games: ");
            const int percent = 100 - 100 * totalLosses / (10 * blocks);
            EXPECT_EQ(writes[i + 4].text.substr(0, writes[i + 4].text.find('\n')),
                      std::to_string(percent) + " %");
            blockGames = 0;
            blockLosses = 0;
            inTestGame = false;
            continue;
        }
        if (write.column != 4 || write.row != 4) {
            continue;
        }
        // A drawn board: nine one-glyph writes, row by row.
        ASSERT_LE(i + 9, writes.size());
        Board board{};
        for (int cell = 0; cell < 9; ++cell) {
            const Write& glyph = writes[i + cell];
            const int row = cell / 3;
            const int column = cell % 3;
            ASSERT_EQ(glyph.row, 4 + row);
            ASSERT_EQ(glyph.column, 4 + column);
            ASSERT_EQ(glyph.text.size(), 1u);
            board[3 * column + row] =
                static_cast<std::uint8_t>(std::string_view(".CA").find(glyph.text[0]));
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
        const ProgramRun run = runProgramAt(FixedSecond, input);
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
