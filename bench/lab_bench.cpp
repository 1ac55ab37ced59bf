#include <benchmark/benchmark.h>

#include <atomic>

#include "fixtures.h"
#include "lab/report.h"
#include "lab/statistics.h"
#include "lab/study.h"

namespace ttt::bench {
namespace {

// A study of four whole runs on state.range(0) threads, folded into its statistics and CSV
// rows as the lab folds them.
void BM_StudyOfFourRuns(benchmark::State& state) {
    const lab::StudyPlan plan{.first = static_cast<std::uint32_t>(FixedSecond),
                              .runs = 4,
                              .blocks = 10,
                              .jobs = static_cast<unsigned>(state.range(0))};
    const std::atomic<bool> stop{false};
    for (auto _ : state) {
        lab::StudyStatistics statistics(plan.blocks);
        std::size_t csvBytes = 0;
        lab::runStudy(
            plan, stop,
            [&](const lab::RunRecord& record) {
                statistics.add(record);
                csvBytes += lab::csvRows(record).size();
            },
            [](std::uint32_t) {});
        benchmark::DoNotOptimize(csvBytes);
    }
    state.counters["runs/s"] = benchmark::Counter(static_cast<double>(plan.runs),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StudyOfFourRuns)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace ttt::bench
