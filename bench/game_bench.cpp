#include <benchmark/benchmark.h>

#include "driver/learner.h"
#include "driver/moves.h"
#include "null_stream.h"

namespace ttt::bench {
namespace {

// The teacher's answer to the learner's opening in board cell state.range(0): the largest
// searches of a run.
void BM_TeacherReplyToOpening(benchmark::State& state) {
    NullStream out;
    Learner learner(out, [] { return FixedSecond; });
    Board opening{};
    opening[static_cast<std::size_t>(state.range(0))] = MarkLearner;
    for (auto _ : state) {
        learner.board = opening;
        teacherMove(learner);
        benchmark::DoNotOptimize(learner.board);
    }
}
BENCHMARK(BM_TeacherReplyToOpening)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ttt::bench
