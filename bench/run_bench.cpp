#include <benchmark/benchmark.h>

#include <sstream>

#include "driver/program.h"
#include "driver/training.h"
#include "fixtures.h"

namespace ttt::bench {
namespace {

// The whole program, from building the learner to the closing prompt.
void BM_WholeRun(benchmark::State& state) {
    for (auto _ : state) {
        NullStream out;
        std::istringstream in("x");
        std::ostringstream errors;
        benchmark::DoNotOptimize(runProgram(in, out, errors, [] { return FixedSecond; }));
    }
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMillisecond);

// The same run trained against the opponent of each argument, its percentage of random
// moves: 0 is the program's teacher, 100 a random mover. Ten blocks, the same cycles.
void BM_RunAgainstOpponent(benchmark::State& state) {
    const TrainingSettings settings{
        .opponent = {.randomPercent = static_cast<std::int32_t>(state.range(0))}};
    for (auto _ : state) {
        Learner learner([] { return FixedSecond; }, nullptr, settings);
        trainUntilFinished(learner, RunTestBlocks);
        benchmark::DoNotOptimize(learner.totalLosses);
    }
}
BENCHMARK(BM_RunAgainstOpponent)->Arg(0)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);

// A run whose training positions are encoded in batches (1, the program's way) or one
// move at a time (0), with the same results.
void BM_RunTrainingEncodedInBatches(benchmark::State& state) {
    for (auto _ : state) {
        Learner learner([] { return FixedSecond; });
        learner.batchTraining = state.range(0) != 0;
        trainUntilFinished(learner, RunTestBlocks);
        benchmark::DoNotOptimize(learner.totalLosses);
    }
}
BENCHMARK(BM_RunTrainingEncodedInBatches)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ttt::bench
