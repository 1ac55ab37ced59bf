#include "learning/greedy_shortlist.h"

#include <algorithm>
#include <utility>

namespace ttt {

namespace {

// The `Listed` best of a stream of (mean, record) pairs, kept as a heap with the worst on
// top, so that a pair that does not beat the worst costs one comparison.
template <std::size_t Listed>
class Best {
public:
    explicit Best(bool highest) : highest_(highest) {}

    void offer(float mean, std::uint16_t record) {
        const auto worseFirst = [&](const auto& a, const auto& b) {
            return beats(a.first, b.first);
        };
        if (size_ < Listed) {
            entries_[size_++] = {mean, record};
            std::push_heap(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(size_),
                           worseFirst);
            return;
        }
        if (beats(mean, entries_[0].first)) {
            const auto end = entries_.begin() + static_cast<std::ptrdiff_t>(size_);
            std::pop_heap(entries_.begin(), end, worseFirst);
            entries_[size_ - 1] = {mean, record};
            std::push_heap(entries_.begin(), end, worseFirst);
        }
    }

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
    bool beats(float a, float b) const { return highest_ ? a > b : a < b; }

    bool highest_;
    std::array<std::pair<float, std::uint16_t>, Listed> entries_{};
    std::size_t size_ = 0;
};

}  // namespace

GreedyShortlist::GreedyShortlist(const CellTables& tables) : tables_(tables) {
    for (std::size_t t = 0; t < CellCount; ++t) {
        const CellTable& table = *tables[t];
        Best<Listed> highTrue(true), highFalse(true), lowTrue(false), lowFalse(false);
        for (std::size_t j = 0; j < table.size; ++j) {
            const auto record = static_cast<std::uint16_t>(j);
            highTrue.offer(table.meanTrue[j], record);
            lowTrue.offer(table.meanTrue[j], record);
            highFalse.offer(table.meanFalse[j], record);
            lowFalse.offer(table.meanFalse[j], record);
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
