#pragma once

#include <cstdint>

namespace ttt {

// Where a run's random numbers come from: non-negative 31-bit integers, of which only
// remainders and parity are used. A run draws from its seeded generator; a test may play
// back a script instead.
class DrawSource {
public:
    virtual ~DrawSource() = default;
    virtual std::uint32_t draw() = 0;
};

}  // namespace ttt
