#include "subjects/encoded_positions.h"

#include <algorithm>
#include <array>

namespace ttt {

namespace {

// The composites of one run, all with the operator Op, in the slots from `begin` to `end`,
// on `Chunk` words of 64 positions each: slot s's words stand at s * Chunk.
template <std::int32_t Op, std::size_t Chunk>
void applyRunToWords(const EvaluationOrder& order, const EvaluationOrder::Run& run,
                     std::uint64_t* words) {
    for (std::size_t slot = run.begin; slot < run.end; ++slot) {
        const std::uint64_t* left = words + order.lefts[slot] * Chunk;
        const std::uint64_t* right = words + order.rights[slot] * Chunk;
        std::uint64_t* out = words + slot * Chunk;
        for (std::size_t w = 0; w < Chunk; ++w) {
            out[w] = applyFixedOpToBits<Op, std::uint64_t>(left[w], right[w], ~std::uint64_t{0});
        }
    }
}

// Transposes a 64 x 64 matrix of bits: afterwards bit c of word r holds what bit r of word c
// held. Each round swaps the off-diagonal blocks of every square of twice its width.
template <std::size_t Width, std::uint64_t Mask>
void swapBlocks(std::array<std::uint64_t, 64>& words) {
    for (std::size_t square = 0; square < 64; square += 2 * Width) {
        for (std::size_t r = square; r < square + Width; ++r) {
            const std::uint64_t swapped = ((words[r] >> Width) ^ words[r + Width]) & Mask;
            words[r] ^= swapped << Width;
            words[r + Width] ^= swapped;
        }
    }
}

void transpose(std::array<std::uint64_t, 64>& words) {
    swapBlocks<32, 0x00000000FFFFFFFFull>(words);
    swapBlocks<16, 0x0000FFFF0000FFFFull>(words);
    swapBlocks<8, 0x00FF00FF00FF00FFull>(words);
    swapBlocks<4, 0x0F0F0F0F0F0F0F0Full>(words);
    swapBlocks<2, 0x3333333333333333ull>(words);
    swapBlocks<1, 0x5555555555555555ull>(words);
}

}  // namespace

EncodedPositions::EncodedPositions(const SubjectPool& pool, std::span<const Board> positions)
    : positions_(positions.size()),
      subjects_(pool.size()),
      wordsPerRow_((pool.size() + 63) / 64),
      rows_(std::make_unique_for_overwrite<std::uint64_t[]>(positions.size() * wordsPerRow_)) {
    // Chunk by chunk of Chunk x 64 positions: every slot's values on them as Chunk words,
    // bit p of word w for position 64 w + p of the chunk, each run of the encoding's order
    // in one tight loop; then the words turned, 64 slots by 64 positions at a time, into
    // the positions' rows, every word of which is written. Only the base subjects' words
    // are set bit by bit; a composite's are written whole, and the slots past the pool
    // stay 0.
    constexpr std::size_t Chunk = 8;
    using RunForm = void (*)(const EvaluationOrder&, const EvaluationOrder::Run&, std::uint64_t*);
    constexpr std::array<RunForm, SubjectOpCount> Forms = {
        applyRunToWords<OpNot, Chunk>,     applyRunToWords<OpAnd, Chunk>,
        applyRunToWords<OpOr, Chunk>,      applyRunToWords<OpXor, Chunk>,
        applyRunToWords<OpImplies, Chunk>, applyRunToWords<OpEquiv, Chunk>};
    const EvaluationOrder& order = pool.evaluationOrder();
    std::vector<std::uint64_t> columns(wordsPerRow_ * 64 * Chunk, 0);
    for (std::size_t first = 0; first < positions.size(); first += 64 * Chunk) {
        const std::size_t count = std::min<std::size_t>(64 * Chunk, positions.size() - first);
        std::fill_n(columns.begin(), BaseSubjectCount * Chunk, 0);
        for (std::size_t p = 0; p < count; ++p) {
            for (int t = 0; t < CellCount; ++t) {
                const TableCell cell(t);
                const auto mark = static_cast<Mark>(markAt(positions[first + p], cell));
                const auto slot = static_cast<std::size_t>(baseSubjectIndex(mark, cell));
                columns[slot * Chunk + p / 64] |= std::uint64_t{1} << (p % 64);
            }
        }
        for (const EvaluationOrder::Run& run : order.runs) {
            Forms[static_cast<std::size_t>(run.op)](order, run, columns.data());
        }
        for (std::size_t w = 0; w * 64 < count; ++w) {
            for (std::size_t group = 0; group < wordsPerRow_; ++group) {
                std::array<std::uint64_t, 64> block;
                for (std::size_t i = 0; i < 64; ++i) {
                    block[i] = columns[(64 * group + i) * Chunk + w];
                }
                transpose(block);
                for (std::size_t p = 0; p < 64 && 64 * w + p < count; ++p) {
                    rows_[(first + 64 * w + p) * wordsPerRow_ + group] = block[p];
                }
            }
        }
    }
}

void EncodedPositions::expand(std::size_t position, std::span<std::uint8_t> values) const {
    // Eight bits at a time: the eight bytes, 0 or 1 each, that a byte of a row stands for.
    static constexpr std::array<std::uint64_t, 256> Spread = [] {
        std::array<std::uint64_t, 256> spread{};
        for (std::size_t bits = 0; bits < 256; ++bits) {
            for (std::size_t bit = 0; bit < 8; ++bit) {
                spread[bits] |= static_cast<std::uint64_t>((bits >> bit) & 1u) << (8 * bit);
            }
        }
        return spread;
    }();
    const std::uint64_t* row = &rows_[position * wordsPerRow_];
    for (std::size_t subject = 0; subject < subjects_; subject += 8) {
        const std::uint64_t bytes = Spread[row[subject / 64] >> (subject % 64) & 0xFFu];
        std::uint8_t spread[8];
        for (std::size_t bit = 0; bit < 8; ++bit) {
            spread[bit] = static_cast<std::uint8_t>(bytes >> (8 * bit));
        }
        std::copy_n(spread, std::min<std::size_t>(8, subjects_ - subject), &values[subject]);
    }
}

}  // namespace ttt
