#include <benchmark/benchmark.h>

#include <sstream>

#include "driver/program.h"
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

}  // namespace
}  // namespace ttt::bench
