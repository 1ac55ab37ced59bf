#include "explain/learner_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "explain/shading.h"
#include "support/fixtures.h"

namespace ttt::explain {
namespace {

using support::boardFromRows;

TEST(LearnerText, AScoreShowsItsSignAndThreeDecimals) {
    const struct {
        float score;
        const char* shown;
    } cases[] = {{0.498f, "+0.498"}, {-0.767f, "-0.767"}, {0.0f, "+0.000"}, {1.9996f, "+2.000"}};
    for (const auto& c : cases) {
        EXPECT_EQ(scoreText(c.score), c.shown);
    }
}

// The score board of a position: each empty cell's score and outcome in its place, the
// cell taken in brackets, every mark centred, and no line ending in a blank (the right
// column holds a mark on the first row and a score on the others).
TEST(LearnerText, TheScoreBoardPutsEveryCellInItsPlace) {
    const Board board = boardFromRows("C.C", "A..", "...");
    const Choice choice{.taken = TableCell(4),
                        .cells = {{TableCell(1), 0.25f, OutcomeLoss},
                                  {TableCell(4), 0.498f, OutcomeDraw},
                                  {TableCell(5), -1.5f, OutcomeWin},
                                  {TableCell(6), 0.0f, OutcomeDraw},
                                  {TableCell(7), -0.0625f, OutcomeLoss},
                                  {TableCell(8), 1.0f, OutcomeDraw}}};
    EXPECT_EQ(scoreBoard(board, choice, "  "),
              "           a             b             c\n"
              "  1        C        +0.250 loss        C\n"
              "  2        A       [+0.498 draw]  -1.500 win\n"
              "  3   +0.000 draw   -0.062 loss   +1.000 draw\n");
}

// Shaded, each empty cell holds its text in one shade, the lowest score's the bluest and
// the highest's the most orange, and the board reads as the plain one once the shades go.
TEST(LearnerText, TheShadedScoreBoardShadesEachEmptyCellByItsScore) {
    const Board board = boardFromRows("C..", "...", "...");
    const Choice choice{.taken = TableCell(8),
                        .cells = {{TableCell(1), -1.0f, OutcomeLoss},
                                  {TableCell(2), -0.5f, OutcomeDraw},
                                  {TableCell(3), -0.5f, OutcomeDraw},
                                  {TableCell(4), 0.0f, OutcomeDraw},
                                  {TableCell(5), 0.0f, OutcomeDraw},
                                  {TableCell(6), 0.25f, OutcomeDraw},
                                  {TableCell(7), 0.5f, OutcomeDraw},
                                  {TableCell(8), 1.0f, OutcomeDraw}}};
    const std::string shaded = scoreBoard(board, choice, "  ", true);
    EXPECT_EQ(support::withoutColours(shaded), scoreBoard(board, choice, "  "));
    EXPECT_EQ(support::occurrences(shaded, "\x1b[0m"), choice.cells.size());
    EXPECT_NE(shaded.find(shadedText(Shades.front(), "-1.000 loss")), std::string::npos);
    EXPECT_NE(shaded.find("[" + shadedText(Shades.back(), "+1.000 draw") + "]"), std::string::npos);
    EXPECT_NE(shaded.find(shadedText(Shades[3], "+0.000 draw")), std::string::npos)
        << "the middle score, grey";
    EXPECT_EQ(&shadeOf(0.3f, 0.3f, 0.3f), &Shades.back()) << "one score alone";
}

}  // namespace
}  // namespace ttt::explain
