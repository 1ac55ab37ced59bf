#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "game/board.h"
#include "subjects/subject_pool.h"

namespace ttt {

// The truth value of every subject of a pool on each of many positions at once: the
// positions are encoded together, 64 to a word, each composite one operation per word on its
// operands' words. The values are those that encodeBoard gives each position; the pool
// itself is left as it is. They are kept in one of two layouts:
// - by slot, for the lab, which asks a few subjects about thousands of positions: each
//   slot's values on every position side by side;
// - by position, for the training, which asks every subject about each of its positions:
//   the slots' words turned into one row of bits per position, by slot as the pool keeps
//   its values.
// Either answers both questions; each answers its own the faster.
class EncodedPositions {
public:
    enum class Layout { BySlot, ByPosition };

    EncodedPositions(const SubjectPool& pool, std::span<const Board> positions, Layout layout);

    // The value in slot `slot` on position `position`.
    bool value(std::size_t slot, std::size_t position) const {
        const std::uint64_t word = layout_ == Layout::BySlot
                                       ? words_[slot * stride_ + position / 64]
                                       : words_[position * stride_ + slot / 64];
        const std::size_t bit = layout_ == Layout::BySlot ? position % 64 : slot % 64;
        return (word >> bit & 1u) != 0;
    }

    // Every subject's value on `position`, one byte each by slot as the pool keeps them,
    // into `values`, which has room for the pool.
    void expand(std::size_t position, std::span<std::uint8_t> values) const;

    std::size_t positions() const { return positions_; }

    // By position: the row of `position`, slot s's value in bit s % 64 of word s / 64.
    std::span<const std::uint64_t> row(std::size_t position) const {
        assert(layout_ == Layout::ByPosition);
        return {&words_[position * stride_], stride_};
    }

private:
    Layout layout_;
    std::size_t positions_;
    std::size_t subjects_;
    // By slot: slot s's words from s * stride_, position p's bit in word p / 64. By
    // position: position p's row from p * stride_, slot s's bit in word s / 64.
    std::size_t stride_ = 0;
    std::unique_ptr<std::uint64_t[]> words_;
};

// The first `subjects` values of a row, as EncodedPositions::row gives it, one byte each
// into `values`.
void spreadRow(std::span<const std::uint64_t> row, std::size_t subjects,
               std::span<std::uint8_t> values);

}  // namespace ttt
