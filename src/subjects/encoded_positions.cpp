#include "subjects/encoded_positions.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "game/processor.h"

namespace ttt {

namespace {

// The composites of one run, all with the operator Op, on `Chunk` words of 64 positions
// each: slot s's words stand at s * stride.
template <std::int32_t Op, std::size_t Chunk>
void applyRunToWords(const EvaluationOrder& order, const EvaluationOrder::Run& run,
                     std::uint64_t* words, std::size_t stride) {
    for (std::size_t slot = run.begin; slot < run.end; ++slot) {
        const std::uint64_t* left = words + order.lefts[slot] * stride;
        const std::uint64_t* right = words + order.rights[slot] * stride;
        std::uint64_t* out = words + slot * stride;
        for (std::size_t w = 0; w < Chunk; ++w) {
            out[w] = applyFixedOpToBits<Op, std::uint64_t>(left[w], right[w], ~std::uint64_t{0});
        }
    }
}

// A 64 x 64 matrix of bits, as 16 vectors of four 64-bit rows: row r is lane r % 4 of
// vector r / 4. The vector type is the compiler's own: one AVX2 register where the code is
// compiled for AVX2, two SSE2 registers in the build's baseline.
using Rows4 = std::uint64_t __attribute__((vector_size(32)));
using Matrix = std::array<Rows4, 16>;

// One round of the transposition: for every square of 2 Width rows, the block of the upper
// rows' high columns trades places with the block of the lower rows' low columns, `Mask`
// marking the low columns of each 2 Width. Rounds of four rows or more pair whole vectors;
// the narrower pair lanes of one vector, each lane with its partner, which a shuffle
// brings beside it, and a last shuffle keeps each lane's own result.
template <std::size_t Width, std::uint64_t Mask>
[[gnu::always_inline]] inline void swapBlocks(Matrix& rows) {
    if constexpr (Width >= 4) {
        constexpr std::size_t Apart = Width / 4;
        for (std::size_t square = 0; square < rows.size(); square += 2 * Apart) {
            for (std::size_t v = square; v < square + Apart; ++v) {
                const Rows4 swapped = ((rows[v] >> Width) ^ rows[v + Apart]) & Mask;
                rows[v] ^= swapped << Width;
                rows[v + Apart] ^= swapped;
            }
        }
    } else {
        for (Rows4& lanes : rows) {
            Rows4 partners;
            if constexpr (Width == 2) {
                partners = __builtin_shufflevector(lanes, lanes, 2, 3, 0, 1);
            } else {
                partners = __builtin_shufflevector(lanes, lanes, 1, 0, 3, 2);
            }
            // Right in the lanes of each pair's upper row; a shuffle brings it to the lower's.
            const Rows4 swapped = ((lanes >> Width) ^ partners) & Mask;
            Rows4 theirs;
            if constexpr (Width == 2) {
                theirs = __builtin_shufflevector(swapped, swapped, 2, 3, 0, 1);
                lanes =
                    __builtin_shufflevector(lanes ^ (swapped << Width), lanes ^ theirs, 0, 1, 6, 7);
            } else {
                theirs = __builtin_shufflevector(swapped, swapped, 1, 0, 3, 2);
                lanes =
                    __builtin_shufflevector(lanes ^ (swapped << Width), lanes ^ theirs, 0, 5, 2, 7);
            }
        }
    }
}

// Afterwards bit c of row r holds what bit r of row c held.
[[gnu::always_inline]] inline void transpose(Matrix& rows) {
    swapBlocks<32, 0x00000000FFFFFFFFull>(rows);
    swapBlocks<16, 0x0000FFFF0000FFFFull>(rows);
    swapBlocks<8, 0x00FF00FF00FF00FFull>(rows);
    swapBlocks<4, 0x0F0F0F0F0F0F0F0Full>(rows);
    swapBlocks<2, 0x3333333333333333ull>(rows);
    swapBlocks<1, 0x5555555555555555ull>(rows);
}

// The words of position word `w` of a chunk, `Chunk` words a slot in `columns`, turned
// into the rows of its `count` positions, 64 slots at a time.
template <std::size_t Chunk>
[[gnu::always_inline]] inline void turnWords(const std::uint64_t* columns, std::size_t w,
                                             std::size_t count, std::size_t wordsPerRow,
                                             std::uint64_t* rows) {
    for (std::size_t group = 0; group < wordsPerRow; ++group) {
        const std::uint64_t* column = columns + 64 * group * Chunk + w;
        Matrix block;
        for (std::size_t v = 0; v < block.size(); ++v) {
            const std::uint64_t* four = column + 4 * v * Chunk;
            block[v] = Rows4{four[0], four[Chunk], four[2 * Chunk], four[3 * Chunk]};
        }
        transpose(block);
        std::uint64_t* row = rows + group;
        for (std::size_t p = 0; p < count; ++p) {
            row[p * wordsPerRow] = block[p / 4][p % 4];
        }
    }
}

#if defined(__x86_64__)
template <std::size_t Chunk>
__attribute__((target("avx2"))) void turnWordsAvx2(const std::uint64_t* columns, std::size_t w,
                                                   std::size_t count, std::size_t wordsPerRow,
                                                   std::uint64_t* rows) {
    turnWords<Chunk>(columns, w, count, wordsPerRow, rows);
}
#endif

// Every slot's values on `count` positions from `first`, at most Chunk x 64, as Chunk words,
// bit p of word w for position 64 w + p: slot s's words stand at s * stride in `words`,
// whose base subjects' words must be 0. Only the base subjects' words are set bit by bit;
// a composite's are written whole, each run of the encoding's order in one tight loop.
template <std::size_t Chunk>
void encodeChunk(const EvaluationOrder& order, std::span<const Board> positions, std::size_t first,
                 std::size_t count, std::uint64_t* words, std::size_t stride) {
    for (std::size_t p = 0; p < count; ++p) {
        for (int t = 0; t < CellCount; ++t) {
            const TableCell cell(t);
            const auto mark = static_cast<Mark>(markAt(positions[first + p], cell));
            const auto slot = static_cast<std::size_t>(baseSubjectIndex(mark, cell));
            words[slot * stride + p / 64] |= std::uint64_t{1} << (p % 64);
        }
    }
    forEachRun(order, [&]<std::int32_t Op>(const EvaluationOrder::Run& run) {
        applyRunToWords<Op, Chunk>(order, run, words, stride);
    });
}

// By position: chunk by chunk of Chunk x 64 positions, every slot's values on them as
// Chunk words, then turned, 64 slots by 64 positions at a time, into the positions' rows,
// every word of which is written. The slots past the pool are 0.
template <std::size_t Chunk>
void encodeChunks(const EvaluationOrder& order, std::span<const Board> positions,
                  std::size_t subjects, std::size_t wordsPerRow, std::uint64_t* allRows) {
    const std::size_t slots = wordsPerRow * 64;
    const auto columns = std::make_unique_for_overwrite<std::uint64_t[]>(slots * Chunk);
    std::fill(&columns[subjects * Chunk], &columns[slots * Chunk], 0);
    for (std::size_t first = 0; first < positions.size(); first += 64 * Chunk) {
        const std::size_t count = std::min<std::size_t>(64 * Chunk, positions.size() - first);
        std::fill_n(columns.get(), BaseSubjectCount * Chunk, 0);
        encodeChunk<Chunk>(order, positions, first, count, columns.get(), Chunk);
        for (std::size_t w = 0; w * 64 < count; ++w) {
            const std::size_t turned = std::min<std::size_t>(64, count - 64 * w);
            std::uint64_t* rows = allRows + (first + 64 * w) * wordsPerRow;
#if defined(__x86_64__)
            if (processorHasAvx2()) {
                turnWordsAvx2<Chunk>(columns.get(), w, turned, wordsPerRow, rows);
                continue;
            }
#endif
            turnWords<Chunk>(columns.get(), w, turned, wordsPerRow, rows);
        }
    }
}

// Bits `from` to `count` of `row` as bytes, 0 or 1 each, eight at a time, as far as whole
// eights go; returns where it stopped. The eight bits of a byte of the row spread over a
// word, one copy of them in each byte; each byte keeps its own bit, and adding 0x7F to a byte
// carries that bit, when set, into the byte's top, which moves down to its bottom.
inline std::size_t spreadBits(const std::uint64_t* row, std::size_t from, std::size_t count,
                              std::uint8_t* bytes) {
    constexpr std::uint64_t EveryByte = 0x0101010101010101ull;
    constexpr std::uint64_t OwnBit = 0x8040201008040201ull;
    std::size_t bit = from;
    for (; bit + 8 <= count; bit += 8) {
        const std::uint64_t eight = row[bit / 64] >> (bit % 64) & 0xFFu;
        const std::uint64_t kept = eight * EveryByte & OwnBit;
        const std::uint64_t spread = (kept + 0x7F * EveryByte) >> 7 & EveryByte;
        std::memcpy(bytes + bit, &spread, sizeof spread);
    }
    return bit;
}

#if defined(__x86_64__)
// The same, a word of the row to the 64 bytes of two AVX2 registers, as far as whole words
// go: each byte takes a copy of the byte of bits it stands for, keeps its own bit, and a
// compare turns it into 0 or 1.
__attribute__((target("avx2"))) std::size_t spreadBitsAvx2(const std::uint64_t* row,
                                                           std::size_t count, std::uint8_t* bytes) {
    const __m256i byteOfBits = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2,
                                                2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i ownBit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
    const __m256i one = _mm256_set1_epi8(1);
    std::size_t bit = 0;
    for (; bit + 64 <= count; bit += 64) {
        const std::uint64_t word = row[bit / 64];
        for (const std::size_t half : {0, 32}) {
            const auto bits = static_cast<std::uint32_t>(word >> half);
            const __m256i copies =
                _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)), byteOfBits);
            const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(copies, ownBit), ownBit);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + bit + half),
                                _mm256_and_si256(set, one));
        }
    }
    return bit;
}
#endif

}  // namespace

EncodedPositions::EncodedPositions(const SubjectPool& pool, std::span<const Board> positions,
                                   Layout layout)
    : layout_(layout), positions_(positions.size()), subjects_(pool.size()) {
    const EvaluationOrder& order = pool.evaluationOrder();
    if (layout == Layout::BySlot) {
        // Every slot's words side by side, eight words of positions a chunk: no turning.
        constexpr std::size_t Chunk = 8;
        stride_ = (positions.size() + 64 * Chunk - 1) / (64 * Chunk) * Chunk;
        const std::size_t words = stride_ * subjects_;
        words_ = std::make_unique_for_overwrite<std::uint64_t[]>(words);
        std::fill_n(words_.get(), BaseSubjectCount * stride_, 0);
        for (std::size_t first = 0, word = 0; first < positions.size();
             first += 64 * Chunk, word += Chunk) {
            const std::size_t count = std::min<std::size_t>(64 * Chunk, positions.size() - first);
            encodeChunk<Chunk>(order, positions, first, count, words_.get() + word, stride_);
        }
        return;
    }
    stride_ = (pool.size() + 63) / 64;
    words_ = std::make_unique_for_overwrite<std::uint64_t[]>(positions.size() * stride_);
    // A few positions, as a stretch of training gives, take one or two words a slot; the
    // thousands that the lab asks about, eight, which keeps each run's loop long.
    if (positions.size() <= 64) {
        encodeChunks<1>(order, positions, subjects_, stride_, words_.get());
    } else if (positions.size() <= 128) {
        encodeChunks<2>(order, positions, subjects_, stride_, words_.get());
    } else {
        encodeChunks<8>(order, positions, subjects_, stride_, words_.get());
    }
}

void EncodedPositions::expand(std::size_t position, std::span<std::uint8_t> values) const {
    assert(values.size() >= subjects_);
    if (layout_ == Layout::BySlot) {
        const std::uint64_t* column = &words_[position / 64];
        for (std::size_t slot = 0; slot < subjects_; ++slot, column += stride_) {
            values[slot] = static_cast<std::uint8_t>(*column >> (position % 64) & 1u);
        }
        return;
    }
    spreadRow(row(position), subjects_, values);
}

void spreadRow(std::span<const std::uint64_t> row, std::size_t subjects,
               std::span<std::uint8_t> values) {
    assert(row.size() * 64 >= subjects && values.size() >= subjects);
    std::size_t subject = 0;
#if defined(__x86_64__)
    if (processorHasAvx2()) {
        subject = spreadBitsAvx2(row.data(), subjects, values.data());
    }
#endif
    subject = spreadBits(row.data(), subject, subjects, values.data());
    for (; subject < subjects; ++subject) {
        values[subject] = static_cast<std::uint8_t>(row[subject / 64] >> (subject % 64) & 1u);
    }
}

}  // namespace ttt
