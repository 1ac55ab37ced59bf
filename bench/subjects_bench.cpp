#include <benchmark/benchmark.h>

#include "fixtures.h"
#include "subjects/encoding.h"

namespace ttt::bench {
namespace {

// Generation alone: the base subjects and the 8000 attempts, each scanning the keys of
// its operator.
void BM_GeneratePool(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(generatedPool().size());
    }
}
BENCHMARK(BM_GeneratePool)->Unit(benchmark::kMillisecond);

void BM_EncodeBoard(benchmark::State& state) {
    SubjectPool pool = generatedPool();
    const Board board = {MarkTeacher, MarkEmpty,   MarkLearner, MarkEmpty, MarkTeacher,
                         MarkEmpty,   MarkLearner, MarkEmpty,   MarkEmpty};
    for (auto _ : state) {
        encodeBoard(board, pool);
        benchmark::ClobberMemory();
    }
    state.counters["subjects"] = static_cast<double>(pool.size());
}
BENCHMARK(BM_EncodeBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ttt::bench
