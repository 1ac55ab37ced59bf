#pragma once

#include <cstdint>
#include <span>

#include "learning/cell_table.h"

namespace ttt {

// The learning kernel: folds the reward of a finished game (+1 for a draw, -1 for a
// teacher win) into every traced record of the nine tables: into the True statistics
// where the trace is +1, the False statistics where it is -1. A record with trace 0 is
// left bit for bit as it was. Each mean is the stored sum over the stored count, in 32-bit
// floats. The training cycle calls it once for every decided game.
void learn(CellTables& tables, std::int32_t reward);

// One game's part in the learning of a table: the values of the position the learner moved
// from into the table's cell, one bit per record as EncodedPositions::row gives them, and
// the game's reward.
struct TableGame {
    std::span<const std::uint64_t> values;
    std::int32_t reward = 0;
};

// Folds `games`, in their order, into `table`, as learn folds each in when the table alone
// is traced by its values: the same sums, counts and means, bit for bit. Where the
// processor has AVX2, and the games are the training's, each record is read and written
// once for all of them, since no mean is read between them: the sums and counts are whole
// numbers, and a mean is its record's last sum over its last count.
void learnGames(CellTable& table, std::span<const TableGame> games);

}  // namespace ttt
