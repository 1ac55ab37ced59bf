#include "explain/narration.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli/format.h"
#include "explain/explanation.h"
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
        const std::regex caption(R"(^  ([.CA]{3}/[.CA]{3}/[.CA]{3}) +2  )");
        const std::regex why(R"(^  It takes ([a-c][1-3]), ([0-9.]+) above ([a-c][1-3]): )");
        std::istringstream lines(games);
        std::optional<Board> position;
        int decisions = 0;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), cli::LineWidth) << line;
            std::smatch match;
            if (std::regex_search(line, match, caption)) {
                position = parsePosition(match[1].str());
                ASSERT_TRUE(position) << line;
            } else if (std::regex_search(line, match, why)) {
                ASSERT_TRUE(position) << "a why under its board: " << line;
                const Choice choice = choiceOn(*position, learner->pool, learner->cellTables);
                EXPECT_EQ(match[1].str(), cellName(choice.taken)) << line;
                const CellView* runnerUp = nullptr;
                for (const CellView& cell : choice.cells) {
                    if (cell.cell != choice.taken &&
                        (runnerUp == nullptr || cell.score > runnerUp->score)) {
                        runnerUp = &cell;
                    }
                }
                ASSERT_NE(runnerUp, nullptr);
                EXPECT_EQ(match[3].str(), cellName(runnerUp->cell)) << line;
                EXPECT_EQ(match[2].str(),
                          cli::format("%.3f", static_cast<double>(choice.takenCell().score) -
                                                  runnerUp->score))
                    << line;
                position.reset();
                ++decisions;
            }
        }
        // Nine moves of the learner's, less the last one of a full board, which has no
        // other cell to weigh.
        EXPECT_GE(decisions, 7) << games;
    }
}

}  // namespace
}  // namespace ttt::explain
