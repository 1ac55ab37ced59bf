#pragma once

#include <cstdint>

#include "learning/cell_table.h"

namespace ttt {

// The learning kernel: folds the reward of a finished game (+1 for a draw, -1 for a
// teacher win) into every traced record of the nine tables: into the True statistics
// where the trace is +1, the False statistics where it is -1. A record with trace 0 is
// left bit for bit as it was. Each mean is the stored sum over the stored count, in 32-bit
// floats. The training cycle calls it once for every decided game.
void learn(CellTables& tables, std::int32_t reward);

}  // namespace ttt
