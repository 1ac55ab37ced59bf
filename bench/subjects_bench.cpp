#include <benchmark/benchmark.h>

#include "driver/learner.h"
#include "driver/moves.h"
#include "null_stream.h"

namespace ttt::bench {
namespace {

// Building the learner is the pool's generation: 8000 attempts, each scanning the pool.
void BM_GenerateSubjects(benchmark::State& state) {
    NullStream out;
    for (auto _ : state) {
        Learner learner(out, [] { return FixedSecond; });
        benchmark::DoNotOptimize(learner.pool.size());
    }
}
BENCHMARK(BM_GenerateSubjects)->Unit(benchmark::kMillisecond);

void BM_EncodeBoard(benchmark::State& state) {
    NullStream out;
    Learner learner(out, [] { return FixedSecond; });
    learner.board = {MarkTeacher, MarkEmpty,   MarkLearner, MarkEmpty, MarkTeacher,
                     MarkEmpty,   MarkLearner, MarkEmpty,   MarkEmpty};
    for (auto _ : state) {
        encodeBoard(learner);
        benchmark::ClobberMemory();
    }
    state.counters["subjects"] = static_cast<double>(learner.pool.size());
}
BENCHMARK(BM_EncodeBoard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ttt::bench
