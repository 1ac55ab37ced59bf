#include "explain/records.h"

#include <algorithm>
#include <utility>

#include "subjects/encoding.h"

namespace ttt::explain {

namespace {

// The first `count` records in the order of `before`, which puts the lower pool index
// first among equal means. The records stand by slot, so they are met in no order of pool
// index: each that may enter the list goes to its place, and the list keeps `count`.
template <typename Before>
std::vector<RecordRead> recordsBy(const CellTable& table, const SubjectPool& pool,
                                  std::size_t count, Before before) {
    const auto first = [&](const RecordRead& a, const RecordRead& b) {
        return before(a.mean, b.mean) || (a.mean == b.mean && a.subject < b.subject);
    };
    const std::span<const std::uint8_t> values = pool.values();
    std::vector<RecordRead> records;
    count = std::min(count, table.size);
    records.reserve(count + 1);
    for (std::size_t slot = 0; slot < table.size; ++slot) {
        const bool value = values[slot] != 0;
        const float mean = value ? table.meanTrue[slot] : table.meanFalse[slot];
        if (records.size() == count && (count == 0 || before(records.back().mean, mean))) {
            continue;
        }
        const RecordRead read{.subject = pool.subjectAt(slot),
                              .value = value,
                              .mean = mean,
                              .games = gamesBehind(table, slot, value),
                              .notLost = gamesNotLost(table, slot, value)};
        records.insert(std::upper_bound(records.begin(), records.end(), read, first), read);
        if (records.size() > count) {
            records.pop_back();
        }
    }
    return records;
}

}  // namespace

std::vector<RecordRead> highestRecords(const CellTable& table, const SubjectPool& pool,
                                       std::size_t count) {
    return recordsBy(table, pool, count, [](float a, float b) { return a > b; });
}

std::vector<RecordRead> lowestRecords(const CellTable& table, const SubjectPool& pool,
                                      std::size_t count) {
    return recordsBy(table, pool, count, [](float a, float b) { return a < b; });
}

std::vector<std::uint32_t> truthCounts(SubjectPool& pool, std::span<const Board> positions) {
    std::vector<std::uint32_t> counts(pool.size(), 0);
    for (const Board& position : positions) {
        encodeBoard(position, pool);
        const std::span<const std::uint8_t> values = std::as_const(pool).values();
        for (std::size_t slot = 0; slot < counts.size(); ++slot) {
            counts[pool.subjectAt(slot)] += values[slot];
        }
    }
    return counts;
}

}  // namespace ttt::explain
