#include "explain/evaluation_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ttt::explain {
namespace {

Beating beatenIn(int moves) {
    return Beating{.opponentMoves = moves, .game = {}};
}

// The brief says how soon an opponent beats the learner, from either opening alike or from
// each apart, and never where it cannot.
// The scale that the text sets beside a learner is what the evaluation of a random mover and
// of a perfect player gives.
TEST(Yardstick, IsTheEvaluationOfARandomMoverAndOfAPerfectPlayer) {
    EXPECT_EQ(yardstickOf(evaluatePlayer(randomMoves)), RandomMoverYardstick);
    EXPECT_EQ(yardstickOf(evaluatePlayer(perfectMoves)), PerfectPlayerYardstick);
}

TEST(EvaluationText, SaysHowSoonItIsBeatenFromEachOpening) {
    struct Case {
        std::optional<Beating> opening, other;
        const char* words;
    };
    const Case cases[] = {
        {beatenIn(3), beatenIn(3),
         "it is beaten in 3 of the opponent's moves from either opening;"},
        {beatenIn(1), beatenIn(1), "it is beaten in 1 move of the opponent's from either opening;"},
        {beatenIn(3), beatenIn(4),
         "it is beaten in 3 of the opponent's moves when it opens and beaten in 4 of the "
         "opponent's moves when C opens;"},
        {std::nullopt, beatenIn(4),
         "it is never beaten when it opens and beaten in 4 of the opponent's moves when C "
         "opens;"},
        {std::nullopt, std::nullopt, "it is never beaten;"},
    };
    for (const Case& c : cases) {
        Evaluation evaluation;
        evaluation.beatenWhenOpening = c.opening;
        evaluation.beatenWhenOpponentOpens = c.other;
        std::string summary = evaluationSummary(7, evaluation);
        std::replace(summary.begin(), summary.end(), '\n', ' ');
        EXPECT_NE(summary.find(c.words), std::string::npos) << summary;
    }
}

}  // namespace
}  // namespace ttt::explain
