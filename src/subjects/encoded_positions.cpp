#include "subjects/encoded_positions.h"

#include <algorithm>
#include <array>

namespace ttt {

namespace {

// The operator `op` on 64 pairs of operand values at once, by its truth table: bit
// 2 * left + right of the table holds the result for those two values.
std::uint64_t applyOpToWords(std::int32_t op, std::uint64_t left, std::uint64_t right) {
    const std::uint8_t table = OpTruthTables[static_cast<std::size_t>(op)];
    std::uint64_t result = 0;
    result |= (table & 0b1000) != 0 ? left & right : 0;
    result |= (table & 0b0100) != 0 ? left & ~right : 0;
    result |= (table & 0b0010) != 0 ? ~left & right : 0;
    result |= (table & 0b0001) != 0 ? ~left & ~right : 0;
    return result;
}

// Transposes a 64 x 64 matrix of bits: afterwards bit c of word r holds what bit r of word c
// held. Each round swaps the off-diagonal blocks of every square of twice its width.
void transpose(std::array<std::uint64_t, 64>& words) {
    std::uint64_t mask = 0x00000000FFFFFFFFull;
    for (std::size_t width = 32; width != 0; width >>= 1, mask ^= mask << width) {
        for (std::size_t r = 0; r < 64; r = (r + width + 1) & ~width) {
            const std::uint64_t swapped = ((words[r] >> width) ^ words[r + width]) & mask;
            words[r] ^= swapped << width;
            words[r + width] ^= swapped;
        }
    }
}

}  // namespace

EncodedPositions::EncodedPositions(const SubjectPool& pool, std::span<const Board> positions)
    : positions_(positions.size()),
      subjects_(pool.size()),
      wordsPerRow_((pool.size() + 63) / 64),
      rows_(positions.size() * wordsPerRow_, 0) {
    const std::span<const Subject> subjects = pool.subjects();
    // Chunk by chunk of 64 positions: every subject's values on them as one word, bit p for
    // position p of the chunk, and then those words turned into the positions' rows.
    std::vector<std::uint64_t> columns(wordsPerRow_ * 64, 0);
    for (std::size_t chunk = 0; chunk < positions.size(); chunk += 64) {
        const std::size_t count = std::min<std::size_t>(64, positions.size() - chunk);
        std::fill(columns.begin(), columns.end(), 0);
        for (std::size_t p = 0; p < count; ++p) {
            for (int t = 0; t < CellCount; ++t) {
                const TableCell cell(t);
                const auto mark = static_cast<Mark>(markAt(positions[chunk + p], cell));
                columns[static_cast<std::size_t>(baseSubjectIndex(mark, cell))] |= std::uint64_t{1}
                                                                                   << p;
            }
        }
        for (std::size_t index = BaseSubjectCount; index < subjects.size(); ++index) {
            const Subject& composite = subjects[index];
            columns[index] =
                applyOpToWords(composite.code, columns[composite.left], columns[composite.right]);
        }
        for (std::size_t word = 0; word < wordsPerRow_; ++word) {
            std::array<std::uint64_t, 64> block;
            std::copy_n(columns.begin() + static_cast<std::ptrdiff_t>(64 * word), 64,
                        block.begin());
            transpose(block);
            for (std::size_t p = 0; p < count; ++p) {
                rows_[(chunk + p) * wordsPerRow_ + word] = block[p];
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
