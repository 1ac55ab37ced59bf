#include "learning/greedy_move.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

namespace ttt {

namespace {

// Means stay strictly within (-1, +1), so these bounds are always beaten by a record.
constexpr float ScoreFloor = -2.0f;
constexpr float ScoreCeiling = 2.0f;
constexpr std::size_t Lanes = 4;

// The highest and the lowest mean seen so far.
struct Extremes {
    float high = ScoreFloor;
    float low = ScoreCeiling;

    // Only a strictly higher or lower mean replaces the current one.
    void see(float mean) {
        high = std::max(high, mean);
        low = std::min(low, mean);
    }
    void merge(const Extremes& other) {
        high = std::max(high, other.high);
        low = std::min(low, other.low);
    }
};

}  // namespace

float cellScore(const CellTable& table, std::span<const std::uint8_t> values) {
    assert(values.size() >= table.size);
    // The values are as good as random, so the value indexes its mean array instead of
    // deciding a branch. Several running extremes, merged at the end, keep each comparison
    // from waiting on the one before; highest and lowest do not depend on the order.
    const std::array<const float*, 2> means = {table.meanFalse.data(), table.meanTrue.data()};
    const std::size_t size = table.size;
    std::array<Extremes, Lanes> lanes;
    std::size_t j = 0;
    for (; j + Lanes <= size; j += Lanes) {
        for (std::size_t lane = 0; lane < Lanes; ++lane) {
            lanes[lane].see(means[values[j + lane]][j + lane]);
        }
    }
    for (; j < size; ++j) {
        lanes[0].see(means[values[j]][j]);
    }
    for (std::size_t lane = 1; lane < Lanes; ++lane) {
        lanes[0].merge(lanes[lane]);
    }
    return lanes[0].high + lanes[0].low;
}

int chooseGreedyCell(const Board& board, const CellTables& tables,
                     std::span<const std::uint8_t> values) {
    int chosen = -1;
    float best = ScoreFloor;
    for (int t = 0; t < CellCount; ++t) {
        if (board[transposeCell(t)] != MarkEmpty) {
            continue;
        }
        if (chosen < 0) {
            chosen = t;
        }
        // The sum is formed as a 32-bit float, so every platform makes the same choice;
        // only a strictly better score replaces the best, so ties keep the lower index.
        const float score = cellScore(*tables[t], values);
        if (score > best) {
            best = score;
            chosen = t;
        }
    }
    assert(chosen >= 0 && "the greedy move needs an empty cell");
    return chosen;
}

}  // namespace ttt
