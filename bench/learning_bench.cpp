#include <benchmark/benchmark.h>

#include "driver/learner.h"
#include "driver/moves.h"
#include "learning/cell_table.h"
#include "null_stream.h"
#include "subjects/encoding.h"

namespace ttt::bench {
namespace {

// Nine candidates: every record of every table is scored.
void BM_GreedyMoveOnEmptyBoard(benchmark::State& state) {
    NullStream out;
    Learner learner(out, [] { return FixedSecond; });
    for (auto _ : state) {
        learner.board = EmptyBoard;
        greedyMove(learner);
        benchmark::DoNotOptimize(learner.board);
    }
}
BENCHMARK(BM_GreedyMoveOnEmptyBoard)->Unit(benchmark::kMicrosecond);

// The learner took five cells, each traced from the board it faced; rewards alternate so
// the means stay in their usual range.
void BM_LearnAfterFiveMoveGame(benchmark::State& state) {
    NullStream out;
    Learner learner(out, [] { return FixedSecond; });
    const int taken[] = {0, 4, 8, 1, 5};
    for (const int k : taken) {
        encodeBoard(learner);
        learner.board[k] = MarkLearner;
        recordTrace(*learner.cellTables[transposeCell(k)], learner.pool.values());
    }
    std::int32_t reward = 1;
    for (auto _ : state) {
        learn(learner, reward);
        reward = -reward;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LearnAfterFiveMoveGame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ttt::bench
