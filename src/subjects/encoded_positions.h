#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "game/board.h"
#include "subjects/subject_pool.h"

namespace ttt {

// The truth value of every subject of a pool on each of many positions at once, for the lab,
// which asks the learner about thousands of positions: the positions are encoded together,
// 64 to a word, each composite one operation per word on its operands' words, and then
// turned into one row of bits per position. The values are those that encodeBoard gives
// each position; the pool itself is left as it is.
class EncodedPositions {
public:
    EncodedPositions(const SubjectPool& pool, std::span<const Board> positions);

    // The value of pool subject `subject` on position `position`, by their indices.
    bool value(std::size_t subject, std::size_t position) const {
        return (rows_[position * wordsPerRow_ + subject / 64] >> (subject % 64) & 1u) != 0;
    }

    // Every subject's value on `position`, one byte each by pool index as the pool keeps
    // them, into `values`, which has room for the pool.
    void expand(std::size_t position, std::span<std::uint8_t> values) const;

    std::size_t positions() const { return positions_; }

private:
    std::size_t positions_;
    std::size_t subjects_;
    std::size_t wordsPerRow_;
    std::vector<std::uint64_t> rows_;  // position by position, subjects 64 to a word
};

}  // namespace ttt
