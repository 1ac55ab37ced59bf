#include "explain/narration.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/format.h"
#include "driver/training.h"
#include "explain/games_now.h"
#include "explain/learner_text.h"
#include "explain/notation.h"

namespace ttt::explain {
namespace {

// Each board of a game stands under its position, named beside its middle row, and the
// line after it says why the learner takes its cell: the cell and the runner-up, and the
// margin between their scores, as choiceOn finds them.
TEST(Narration, EachMoveOfTheGamesSaysWhyByTheMarginOverTheRunnerUp) {
    for (const std::uint32_t second : {1767225600u, 1767225702u, 1767225619u}) {
        const std::unique_ptr<Learner> learner = trainedLearner(second, 10);
        const std::string games = gamesNow(testGamesNow(learner->pool, learner->cellTables), false);
        std::istringstream lines(games);
        std::optional<Board> position;
        int decisions = 0;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), cli::LineWidth) << line;
            // "  .../.C./...   2   ...": the position beside its board's middle row.
            if (line.size() > 19 && line.substr(13, 4) == "   2") {
                position = parsePosition(line.substr(2, 11));
                ASSERT_TRUE(position) << line;
                continue;
            }
            // "  It takes c2, 0.015 above b1: ..."
            if (!line.starts_with("  It takes ") || line.find(" above ") == std::string::npos) {
                continue;
            }
            ASSERT_TRUE(position) << "a why under its board: " << line;
            const std::string taken = line.substr(11, 2);
            const std::size_t above = line.find(" above ");
            const std::string margin = line.substr(15, above - 15);
            const std::string runnerUpName = line.substr(above + 7, 2);
            const Choice choice = choiceOn(*position, learner->pool, learner->cellTables);
            EXPECT_EQ(taken, cellName(choice.taken)) << line;
            const CellView* runnerUp = nullptr;
            for (const CellView& cell : choice.cells) {
                if (cell.cell != choice.taken &&
                    (runnerUp == nullptr || cell.score > runnerUp->score)) {
                    runnerUp = &cell;
                }
            }
            ASSERT_NE(runnerUp, nullptr);
            EXPECT_EQ(runnerUpName, cellName(runnerUp->cell)) << line;
            EXPECT_EQ(margin, cli::format("%.3f", static_cast<double>(choice.takenCell().score) -
                                                      runnerUp->score))
                << line;
            position.reset();
            ++decisions;
        }
        // Nine moves of the learner's, less the last one of a full board, which has no
        // other cell to weigh.
        EXPECT_GE(decisions, 7) << games;
    }
}

}  // namespace
}  // namespace ttt::explain
