#include "explain/shading.h"

#include <gtest/gtest.h>

namespace ttt::explain {
namespace {

// A score's shade is its place between the board's lowest and highest score, rounded to the
// nearer of the seven steps: the lowest the first, the highest the last, and a board of one
// score the last.
TEST(Shading, AScoreTakesTheNearerStepAndTheTopScoreTheLast) {
    struct Case {
        float score, lowest, highest;
        std::size_t step;
    };
    const Case cases[] = {
        {-1.0f, -1.0f, 1.0f, 0}, {1.0f, -1.0f, 1.0f, 6},   {0.0f, -1.0f, 1.0f, 3},
        {-0.7f, -1.0f, 1.0f, 1}, {-0.6f, -1.0f, 1.0f, 1},  {-0.5f, -1.0f, 1.0f, 2},
        {0.5f, -1.0f, 1.0f, 5},  {0.95f, -1.0f, 1.0f, 6},  {0.8f, 0.8f, 0.8f, 6},
        {0.25f, 0.0f, 0.5f, 3},  {0.0833f, 0.0f, 0.5f, 1}, {0.0834f, 0.0f, 0.5f, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(&shadeOf(c.score, c.lowest, c.highest), &Shades[c.step])
            << c.score << " in " << c.lowest << " to " << c.highest;
    }
}

}  // namespace
}  // namespace ttt::explain
