#include "subjects/encoded_positions.h"

#include <gtest/gtest.h>

#include "driver/learner.h"
#include "game/positions.h"
#include "subjects/encoding.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

// On every position that the learner can face, every subject of a generated pool holds the
// value that the board encoding gives it, read one by one or expanded to bytes.
TEST(EncodedPositions, HoldTheValuesOfTheEncodingOnEveryPosition) {
    Learner learner(support::fixedClock(1767225600));
    const std::vector<Board>& faced = positionsLearnerFaces();
    support::onBothPaths([&](const char* path) {
        const EncodedPositions encoded(learner.pool, faced);
        std::vector<std::uint8_t> bytes(learner.pool.size());
        for (std::size_t p = 0; p < faced.size(); ++p) {
            encodeBoard(faced[p], learner.pool);
            encoded.expand(p, bytes);
            for (std::size_t slot = 0; slot < learner.pool.size(); ++slot) {
                const std::uint8_t value = learner.pool.values()[slot];
                ASSERT_EQ(encoded.value(slot, p), value != 0)
                    << path << ", position " << p << ", slot " << slot;
                ASSERT_EQ(bytes[slot], value) << path << ", position " << p << ", slot " << slot;
            }
        }
    });
}

}  // namespace
}  // namespace ttt
