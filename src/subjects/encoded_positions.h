#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "game/board.h"
#include "subjects/subject_pool.h"

namespace ttt {

// The truth value of every subject of a pool on each of many positions at once, for the lab,
// which asks the learner about thousands of positions: the positions are encoded together,
// 64 to a word, each composite one operation per word on its operands' words, and then
// turned into one row of bits per position, by slot as the pool keeps its values. The
// values are those that encodeBoard gives each position; the pool itself is left as it is.
class EncodedPositions {
public:
    EncodedPositions(const SubjectPool& pool, std::span<const Board> positions);

    // The value in slot `slot` on position `position`.
    bool value(std::size_t slot, std::size_t position) const {
        return (rows_[position * wordsPerRow_ + slot / 64] >> (slot % 64) & 1u) != 0;
    }

    // Every subject's value on `position`, one byte each by slot as the pool keeps them,
    // into `values`, which has room for the pool.
    void expand(std::size_t position, std::span<std::uint8_t> values) const;

    std::size_t positions() const { return positions_; }

private:
    std::size_t positions_;
    std::size_t subjects_;
    std::size_t wordsPerRow_;
    std::unique_ptr<std::uint64_t[]> rows_;  // position by position, slots 64 to a word
};

}  // namespace ttt
