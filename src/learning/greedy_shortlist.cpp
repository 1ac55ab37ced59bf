#include "learning/greedy_shortlist.h"

#include <algorithm>
#include <bit>
#include <span>
#include <utility>
#include <vector>

#include "game/processor.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ttt {

namespace {

// The `Listed` best of a stream of (mean, record) pairs, kept as a heap with the worst on
// top, so that a pair that does not beat the worst costs one comparison.
template <std::size_t Listed, bool Highest>
class Best {
public:
    void offer(float mean, PoolIndex record) {
        if (size_ < Listed) {
            entries_[size_++] = {mean, record};
            std::push_heap(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(size_),
                           worseFirst);
            return;
        }
        if (beats(mean, entries_[0].first)) {
            replaceWorst({mean, record});
        }
    }

    // A mean that would not enter the list: none while the list has room.
    bool full() const { return size_ == Listed; }
    float worst() const { return entries_[0].first; }

    // The records, best first; among equal means the lower record first: sorted as words
    // whose high half orders the means best first and whose low half is the record.
    template <typename List>
    void fill(List& list) {
        std::array<std::uint64_t, Listed> keys{};
        for (std::size_t i = 0; i < size_; ++i) {
            keys[i] = std::uint64_t{bestFirst(entries_[i].first)} << 32 | entries_[i].second;
        }
        std::sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(size_));
        for (std::size_t i = 0; i < size_; ++i) {
            list.records[i] = static_cast<PoolIndex>(keys[i]);
        }
        list.size = size_;
    }

private:
    static bool beats(float a, float b) { return Highest ? a > b : a < b; }

    // A number that orders the means as the list does, better means lower: the float's
    // bits turned so that unsigned order is numeric order (no mean is -0 or NaN), and for
    // the highest first, reversed.
    static std::uint32_t bestFirst(float mean) {
        const auto bits = std::bit_cast<std::uint32_t>(mean);
        const std::uint32_t ascending = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
        return Highest ? ~ascending : ascending;
    }

    static bool worseFirst(const std::pair<float, PoolIndex>& a,
                           const std::pair<float, PoolIndex>& b) {
        return beats(a.first, b.first);
    }

    // Puts `entry` in the worst one's place at the top, and sifts it down to where it
    // belongs: the heap's worst is again on top.
    void replaceWorst(std::pair<float, PoolIndex> entry) {
        std::size_t at = 0;
        for (;;) {
            std::size_t child = 2 * at + 1;
            if (child >= Listed) {
                break;
            }
            if (child + 1 < Listed && worseFirst(entries_[child], entries_[child + 1])) {
                ++child;
            }
            if (!worseFirst(entry, entries_[child])) {
                break;
            }
            entries_[at] = entries_[child];
            at = child;
        }
        entries_[at] = entry;
    }

    std::array<std::pair<float, PoolIndex>, Listed> entries_{};
    std::size_t size_ = 0;
};

// The four lists of one table as they fill. A list that starts from seeds is not offered
// them again: `seeded` holds for each record a bit for each list that it seeds.
template <std::size_t Listed>
struct Filling {
    enum SeedBit : std::uint8_t { HighTrue = 1, HighFalse = 2, LowTrue = 4, LowFalse = 8 };

    Best<Listed, true> highTrue;
    Best<Listed, true> highFalse;
    Best<Listed, false> lowTrue;
    Best<Listed, false> lowFalse;
    std::span<std::uint8_t> seeded;  // by record; empty without seeds

    // Starts each list from the records of its seed that the table holds.
    template <typename Lists>
    void seed(const CellTable& table, const Lists& seeds) {
        seedList(highTrue, HighTrue, table.meanTrue, seeds.highTrue, table.size);
        seedList(highFalse, HighFalse, table.meanFalse, seeds.highFalse, table.size);
        seedList(lowTrue, LowTrue, table.meanTrue, seeds.lowTrue, table.size);
        seedList(lowFalse, LowFalse, table.meanFalse, seeds.lowFalse, table.size);
    }

    // Clears the bits that seed set, so that `seeded` serves the next table.
    template <typename Lists>
    void unseed(const Lists& seeds) {
        for (const auto* list :
             {&seeds.highTrue, &seeds.highFalse, &seeds.lowTrue, &seeds.lowFalse}) {
            for (std::size_t i = 0; i < list->size; ++i) {
                if (list->records[i] < seeded.size()) {
                    seeded[list->records[i]] = 0;
                }
            }
        }
    }

    void offer(const CellTable& table, std::size_t j) { offerLanes(table, j, 1, 1, 1, 1); }

    // Offers each list the records of the lanes set in its mask, lane k for record
    // `first` + k, in the order of the records.
    void offerLanes(const CellTable& table, std::size_t first, unsigned highTrueLanes,
                    unsigned lowTrueLanes, unsigned highFalseLanes, unsigned lowFalseLanes) {
        offerTo(highTrue, HighTrue, table.meanTrue, first, highTrueLanes);
        offerTo(lowTrue, LowTrue, table.meanTrue, first, lowTrueLanes);
        offerTo(highFalse, HighFalse, table.meanFalse, first, highFalseLanes);
        offerTo(lowFalse, LowFalse, table.meanFalse, first, lowFalseLanes);
    }

    bool full() const {
        return highTrue.full() && highFalse.full() && lowTrue.full() && lowFalse.full();
    }

    // Each list's records, best first, into `lists`.
    template <typename Lists>
    void fill(Lists& lists) {
        highTrue.fill(lists.highTrue);
        highFalse.fill(lists.highFalse);
        lowTrue.fill(lists.lowTrue);
        lowFalse.fill(lists.lowFalse);
    }

private:
    template <typename List>
    void offerTo(List& list, SeedBit bit, const std::unique_ptr<float[]>& means, std::size_t first,
                 unsigned lanes) {
        for (; lanes != 0; lanes &= lanes - 1) {
            const std::size_t j = first + static_cast<std::size_t>(std::countr_zero(lanes));
            if (seeded.empty() || (seeded[j] & bit) == 0) {
                list.offer(means[j], static_cast<PoolIndex>(j));
            }
        }
    }

    template <typename List, typename Seed>
    void seedList(List& list, SeedBit bit, const std::unique_ptr<float[]>& means, const Seed& seed,
                  std::size_t records) {
        for (std::size_t i = 0; i < seed.size; ++i) {
            const PoolIndex record = seed.records[i];
            if (record < records && (seeded[record] & bit) == 0) {
                list.offer(means[record], record);
                seeded[record] |= bit;
            }
        }
    }
};

// Once the lists are full, a few records at a time are offered to a list only if one of
// them would enter it: the lists' worst means only grow stricter, so a record that does
// not beat them now never would. These return where they stopped.

#if defined(__SSE2__)

// Four records a step.
template <std::size_t Listed>
std::size_t offerFourAtATime(const CellTable& table, std::size_t j, Filling<Listed>& lists) {
    for (; j + 4 <= table.size; j += 4) {
        const __m128 meanTrue = _mm_loadu_ps(&table.meanTrue[j]);
        const __m128 meanFalse = _mm_loadu_ps(&table.meanFalse[j]);
        const auto highTrue = static_cast<unsigned>(
            _mm_movemask_ps(_mm_cmpgt_ps(meanTrue, _mm_set1_ps(lists.highTrue.worst()))));
        const auto lowTrue = static_cast<unsigned>(
            _mm_movemask_ps(_mm_cmplt_ps(meanTrue, _mm_set1_ps(lists.lowTrue.worst()))));
        const auto highFalse = static_cast<unsigned>(
            _mm_movemask_ps(_mm_cmpgt_ps(meanFalse, _mm_set1_ps(lists.highFalse.worst()))));
        const auto lowFalse = static_cast<unsigned>(
            _mm_movemask_ps(_mm_cmplt_ps(meanFalse, _mm_set1_ps(lists.lowFalse.worst()))));
        if ((highTrue | lowTrue | highFalse | lowFalse) != 0) {
            lists.offerLanes(table, j, highTrue, lowTrue, highFalse, lowFalse);
        }
    }
    return j;
}

#endif

#if defined(__x86_64__)

// Eight records a step, in AVX2's registers, which hold the lists' worst means from one
// entry to the next: the four comparisons are first asked together whether any of the
// eight would enter a list, as seldom one does. Only a processor with AVX2 runs it.
template <std::size_t Listed>
__attribute__((target("avx2"))) std::size_t offerEightAtATimeAvx2(const CellTable& table,
                                                                  std::size_t j,
                                                                  Filling<Listed>& lists) {
    __m256 highTrueWorst = _mm256_set1_ps(lists.highTrue.worst());
    __m256 lowTrueWorst = _mm256_set1_ps(lists.lowTrue.worst());
    __m256 highFalseWorst = _mm256_set1_ps(lists.highFalse.worst());
    __m256 lowFalseWorst = _mm256_set1_ps(lists.lowFalse.worst());
    for (; j + 8 <= table.size; j += 8) {
        const __m256 meanTrue = _mm256_loadu_ps(&table.meanTrue[j]);
        const __m256 meanFalse = _mm256_loadu_ps(&table.meanFalse[j]);
        const __m256 highTrue = _mm256_cmp_ps(meanTrue, highTrueWorst, _CMP_GT_OQ);
        const __m256 lowTrue = _mm256_cmp_ps(meanTrue, lowTrueWorst, _CMP_LT_OQ);
        const __m256 highFalse = _mm256_cmp_ps(meanFalse, highFalseWorst, _CMP_GT_OQ);
        const __m256 lowFalse = _mm256_cmp_ps(meanFalse, lowFalseWorst, _CMP_LT_OQ);
        const __m256 any =
            _mm256_or_ps(_mm256_or_ps(highTrue, lowTrue), _mm256_or_ps(highFalse, lowFalse));
        if (_mm256_testz_ps(any, any) == 0) {
            lists.offerLanes(table, j, static_cast<unsigned>(_mm256_movemask_ps(highTrue)),
                             static_cast<unsigned>(_mm256_movemask_ps(lowTrue)),
                             static_cast<unsigned>(_mm256_movemask_ps(highFalse)),
                             static_cast<unsigned>(_mm256_movemask_ps(lowFalse)));
            highTrueWorst = _mm256_set1_ps(lists.highTrue.worst());
            lowTrueWorst = _mm256_set1_ps(lists.lowTrue.worst());
            highFalseWorst = _mm256_set1_ps(lists.highFalse.worst());
            lowFalseWorst = _mm256_set1_ps(lists.lowFalse.worst());
        }
    }
    return j;
}

#endif

}  // namespace

GreedyShortlist::GreedyShortlist(const CellTables& tables, const Seeds* seeds) : tables_(tables) {
    std::vector<std::uint8_t> seeded;
    if (seeds != nullptr) {
        std::size_t records = 0;
        for (const auto& table : tables) {
            records = std::max(records, table->size);
        }
        seeded.assign(records, 0);
    }
    for (std::size_t t = 0; t < CellCount; ++t) {
        const CellTable& table = *tables[t];
        Filling<Listed> filling;
        if (seeds != nullptr) {
            filling.seeded = std::span(seeded).first(table.size);
            filling.seed(table, (*seeds)[t]);
        }
        std::size_t j = 0;
        for (; j < table.size && !filling.full(); ++j) {
            filling.offer(table, j);
        }
#if defined(__x86_64__)
        j = processorHasAvx2() ? offerEightAtATimeAvx2(table, j, filling)
                               : offerFourAtATime(table, j, filling);
#elif defined(__SSE2__)
        j = offerFourAtATime(table, j, filling);
#endif
        for (; j < table.size; ++j) {
            filling.offer(table, j);
        }
        if (seeds != nullptr) {
            filling.unseed((*seeds)[t]);
        }
        filling.fill(lists_[t]);
        const Lists& lists = lists_[t];
        walks_[t] = {.high = merge(lists.highTrue, lists.highFalse, table, true),
                     .low = merge(lists.lowTrue, lists.lowFalse, table, false),
                     .complete = table.size <= Listed};
    }
}

GreedyShortlist::Merged GreedyShortlist::merge(const List& holding, const List& others,
                                               const CellTable& table, bool highest) {
    const auto ahead = [&](float x, float y) { return highest ? x > y : x < y; };
    const float* meanTrue = table.meanTrue.get();
    const float* meanFalse = table.meanFalse.get();
    Merged merged;
    std::size_t i = 0;
    std::size_t k = 0;
    while (i < holding.size || k < others.size) {
        const bool holds = k == others.size ||
                           (i < holding.size &&
                            !ahead(meanFalse[others.records[k]], meanTrue[holding.records[i]]));
        const PoolIndex record = holds ? holding.records[i++] : others.records[k++];
        merged.entries[merged.size++] = {
            .record = record, .holds = holds, .mean = holds ? meanTrue[record] : meanFalse[record]};
    }
    merged.lastTrue = holding.size > 0 ? meanTrue[holding.records[holding.size - 1]] : 0.0f;
    merged.lastFalse = others.size > 0 ? meanFalse[others.records[others.size - 1]] : 0.0f;
    return merged;
}

}  // namespace ttt
