#include "learning/greedy_shortlist.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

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

    // The records, best first; among equal means the lower record first.
    template <typename List>
    void fill(List& list) {
        std::sort(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(size_),
                  [&](const auto& a, const auto& b) {
                      return beats(a.first, b.first) || (a.first == b.first && a.second < b.second);
                  });
        for (std::size_t i = 0; i < size_; ++i) {
            list.records[i] = entries_[i].second;
        }
        list.size = size_;
    }

private:
    static bool beats(float a, float b) { return Highest ? a > b : a < b; }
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

}  // namespace

GreedyShortlist::GreedyShortlist(const CellTables& tables) : tables_(tables) {
    for (std::size_t t = 0; t < CellCount; ++t) {
        const CellTable& table = *tables[t];
        Best<Listed, true> highTrue;
        Best<Listed, true> highFalse;
        Best<Listed, false> lowTrue;
        Best<Listed, false> lowFalse;
        const auto offer = [&](std::size_t j) {
            const auto record = static_cast<PoolIndex>(j);
            highTrue.offer(table.meanTrue[j], record);
            lowTrue.offer(table.meanTrue[j], record);
            highFalse.offer(table.meanFalse[j], record);
            lowFalse.offer(table.meanFalse[j], record);
        };
        std::size_t j = 0;
        for (; j < table.size && !(highTrue.full() && highFalse.full()); ++j) {
            offer(j);
        }
#if defined(__SSE2__)
        // Once the lists are full, four records at a time are offered to a list only if one
        // of them would enter it: the lists' worst means only grow stricter, so a record
        // that does not beat them now never would.
        for (; j + 4 <= table.size; j += 4) {
            const __m128 meanTrue = _mm_loadu_ps(&table.meanTrue[j]);
            const __m128 meanFalse = _mm_loadu_ps(&table.meanFalse[j]);
            const int entersHighTrue =
                _mm_movemask_ps(_mm_cmpgt_ps(meanTrue, _mm_set1_ps(highTrue.worst())));
            const int entersLowTrue =
                _mm_movemask_ps(_mm_cmplt_ps(meanTrue, _mm_set1_ps(lowTrue.worst())));
            const int entersHighFalse =
                _mm_movemask_ps(_mm_cmpgt_ps(meanFalse, _mm_set1_ps(highFalse.worst())));
            const int entersLowFalse =
                _mm_movemask_ps(_mm_cmplt_ps(meanFalse, _mm_set1_ps(lowFalse.worst())));
            if ((entersHighTrue | entersLowTrue | entersHighFalse | entersLowFalse) == 0) {
                continue;
            }
            for (std::size_t k = 0; k < 4; ++k) {
                const auto record = static_cast<PoolIndex>(j + k);
                if ((entersHighTrue >> k & 1) != 0) {
                    highTrue.offer(table.meanTrue[j + k], record);
                }
                if ((entersLowTrue >> k & 1) != 0) {
                    lowTrue.offer(table.meanTrue[j + k], record);
                }
                if ((entersHighFalse >> k & 1) != 0) {
                    highFalse.offer(table.meanFalse[j + k], record);
                }
                if ((entersLowFalse >> k & 1) != 0) {
                    lowFalse.offer(table.meanFalse[j + k], record);
                }
            }
        }
#endif
        for (; j < table.size; ++j) {
            offer(j);
        }
        Lists& lists = lists_[t];
        highTrue.fill(lists.highTrue);
        highFalse.fill(lists.highFalse);
        lowTrue.fill(lists.lowTrue);
        lowFalse.fill(lists.lowFalse);
        lists.complete = table.size <= Listed;
    }
}

bool GreedyShortlist::settle(float a, bool aFound, float b, bool bFound, bool complete,
                             bool highest, float& extreme) {
    const auto better = [&](float x, float y) { return highest ? x > y : x < y; };
    if (aFound && bFound) {
        extreme = better(b, a) ? b : a;
        return true;
    }
    if (aFound || bFound) {
        const float found = aFound ? a : b;
        const float bound = aFound ? b : a;  // the other side reads no better than this
        if (complete || !better(bound, found)) {
            extreme = found;
            return true;
        }
    }
    return false;
}

}  // namespace ttt
