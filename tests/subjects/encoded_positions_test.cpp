#include "subjects/encoded_positions.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "driver/learner.h"
#include "game/positions.h"
#include "subjects/encoding.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using Layout = EncodedPositions::Layout;

const char* nameOf(Layout layout) {
    return layout == Layout::BySlot ? "by slot" : "by position";
}

// On every position that the learner can face, every subject of a generated pool, of the
// program's size or a few, holds the value that the board encoding gives it, read one by
// one or expanded to bytes, in either layout.
TEST(EncodedPositions, HoldTheValuesOfTheEncodingOnEveryPosition) {
    for (const int attempts : {1, 300, GenerationAttempts}) {
        Learner learner(support::fixedClock(1767225600), nullptr, {.attempts = attempts});
        const std::vector<Board>& faced = positionsLearnerFaces();
        support::onBothPaths([&](const char* path) {
            for (const Layout layout : {Layout::BySlot, Layout::ByPosition}) {
                const EncodedPositions encoded(learner.pool, faced, layout);
                std::vector<std::uint8_t> bytes(learner.pool.size());
                for (std::size_t p = 0; p < faced.size(); ++p) {
                    encodeBoard(faced[p], learner.pool);
                    encoded.expand(p, bytes);
                    for (std::size_t slot = 0; slot < learner.pool.size(); ++slot) {
                        const std::uint8_t value = learner.pool.values()[slot];
                        ASSERT_EQ(encoded.value(slot, p), value != 0)
                            << path << ", " << nameOf(layout) << ", position " << p << ", slot "
                            << slot;
                        ASSERT_EQ(bytes[slot], value) << path << ", " << nameOf(layout)
                                                      << ", position " << p << ", slot " << slot;
                    }
                }
            }
        });
    }
}

// As few positions as a stretch of training gives take one or two words a slot instead of
// eight: every count around those sizes gives the encoding's values, in either layout, on
// pools whose rows end anywhere in a word, down to the base subjects and a composite or two.
TEST(EncodedPositions, HoldTheValuesOfTheEncodingForAnyNumberOfPositions) {
    const std::vector<Board>& faced = positionsLearnerFaces();
    for (const int attempts : {1, 37, 300, GenerationAttempts}) {
        Learner learner(support::fixedClock(1767225600), nullptr, {.attempts = attempts});
        for (const std::size_t count : {1, 63, 64, 65, 127, 128, 129, 513}) {
            // Positions from all over the list, not only its first, emptiest ones.
            std::vector<Board> positions;
            for (std::size_t p = 0; p < count; ++p) {
                positions.push_back(faced[(p * 37) % faced.size()]);
            }
            support::onBothPaths([&](const char* path) {
                for (const Layout layout : {Layout::BySlot, Layout::ByPosition}) {
                    const EncodedPositions encoded(learner.pool, positions, layout);
                    std::vector<std::uint8_t> bytes(learner.pool.size());
                    for (std::size_t p = 0; p < count; ++p) {
                        encodeBoard(positions[p], learner.pool);
                        encoded.expand(p, bytes);
                        ASSERT_TRUE(
                            std::equal(bytes.begin(), bytes.end(), learner.pool.values().begin()))
                            << path << ", " << nameOf(layout) << ", " << learner.pool.size()
                            << " subjects, position " << p << " of " << count;
                    }
                }
            });
        }
    }
}

}  // namespace
}  // namespace ttt
