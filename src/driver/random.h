#pragma once

#include <cstdint>
#include <random>

#include "game/draw_source.h"

namespace ttt {

// The one random generator of a run: a Mersenne twister seeded once, whose draws are
// its outputs shifted right by one bit, non-negative 31-bit numbers.
class Random final : public DrawSource {
public:
    void seed(std::uint32_t seconds) { engine_.seed(seconds); }
    std::uint32_t draw() override { return engine_() >> 1; }

private:
    std::mt19937 engine_;
};

}  // namespace ttt
