#include "explain/evidence_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "driver/training.h"
#include "explain/learner_text.h"
#include "explain/notation.h"
#include "game/positions.h"
#include "support/fixtures.h"

namespace ttt::explain {
namespace {

// The lines of `text` and the widest of them.
struct Extent {
    std::size_t lines = 0;
    std::size_t widest = 0;
};
Extent extentOf(std::string_view text) {
    Extent extent;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        extent.widest = std::max(extent.widest, end - at);
        ++extent.lines;
        at = end + 1;
    }
    return extent;
}

// The page of every position that the learner can face, with its heading, fits a terminal of
// 80 columns and 24 lines, for learners trained long and briefly, against the teacher and a
// random opponent.
TEST(EvidenceText, ThePageOfEveryPositionFitsOneScreen) {
    const struct {
        std::uint32_t second;
        std::int32_t blocks;
        TrainingSettings settings;
    } learners[] = {
        {1767225702, 10, ProgramSettings},
        {1767225600, 1, ProgramSettings},
        {1767225660, 3, TrainingSettings{.opponent = {.randomPercent = Opponent::Random}}}};
    for (const auto& [second, blocks, settings] : learners) {
        const std::unique_ptr<Learner> learner = trainedLearner(second, blocks, settings);
        const SubjectsOnBoards subjects(learner->pool);
        const std::string heading = learnerHeading(second, blocks, *learner) + "\n";
        Extent most;
        std::string tallest;
        for (const Board& board : positionsLearnerFaces()) {
            const std::string page = heading + positionPage(*learner, subjects, board, false);
            const Extent extent = extentOf(page);
            if (extent.lines > most.lines) {
                tallest = page;
            }
            most.lines = std::max(most.lines, extent.lines);
            most.widest = std::max(most.widest, extent.widest);
        }
        EXPECT_LE(most.lines, 24u) << tallest;
        EXPECT_LE(most.widest, 80u);
    }
}

}  // namespace
}  // namespace ttt::explain
