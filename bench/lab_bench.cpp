#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "driver/judging.h"
#include "driver/learner.h"
#include "driver/training.h"
#include "fixtures.h"
#include "study/comparison.h"
#include "study/csv.h"
#include "study/report.h"
#include "study/run_reader.h"
#include "study/statistics.h"
#include "study/study.h"

namespace ttt::bench {
namespace {

// A study of four whole runs on state.range(0) threads, folded into its statistics and CSV
// rows as the lab folds them.
void BM_StudyOfFourRuns(benchmark::State& state) {
    const study::StudyPlan plan{.first = static_cast<std::uint32_t>(FixedSecond),
                                .runs = 4,
                                .blocks = 10,
                                .jobs = static_cast<unsigned>(state.range(0))};
    const std::atomic<bool> stop{false};
    for (auto _ : state) {
        study::StudyStatistics statistics(plan.blocks);
        std::size_t csvBytes = 0;
        study::runStudy(
            plan, stop,
            [&](const study::RunRecord& record) {
                statistics.add(record);
                csvBytes += study::csvRows(record).size();
            },
            [](std::uint32_t) {});
        benchmark::DoNotOptimize(csvBytes);
    }
    state.counters["runs/s"] = benchmark::Counter(static_cast<double>(plan.runs),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StudyOfFourRuns)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A trained learner judged against every opponent by a judge of its own, as evaluate judges
// it: every position it reaches encoded, and the shortlist's lists made without seeds.
void BM_JudgeLearner(benchmark::State& state) {
    Learner learner([] { return FixedSecond; });
    trainUntilFinished(learner, 10);
    for (auto _ : state) {
        const LearnerJudge judge(learner);
        const Evaluation evaluation = judge.evaluate();
        benchmark::DoNotOptimize(evaluation.reached);
    }
}
BENCHMARK(BM_JudgeLearner)->Unit(benchmark::kMillisecond);

// The same judge again and again, as the blocks of study --quality use it: the positions
// encoded already, and each shortlist started from the lists of the one before.
void BM_EvaluateLearner(benchmark::State& state) {
    Learner learner([] { return FixedSecond; });
    trainUntilFinished(learner, 10);
    const LearnerJudge judge(learner);
    for (auto _ : state) {
        const Evaluation evaluation = judge.evaluate();
        benchmark::DoNotOptimize(evaluation.reached);
    }
}
BENCHMARK(BM_EvaluateLearner)->Unit(benchmark::kMillisecond);

// A CSV file of made-up runs of ten blocks, as study writes them, in the system's temporary
// folder; it goes with the object.
class MadeUpCsv {
public:
    explicit MadeUpCsv(std::uint32_t runs) {
        path_ = (std::filesystem::temp_directory_path() /
                 ("ttt-bench-" + std::to_string(::getpid()) + ".csv"))
                    .string();
        std::ofstream file(path_, std::ios::binary);
        file << study::csvHeader();
        for (std::uint32_t run = 0; run < runs; ++run) {
            study::RunRecord record{.second = run,
                                    .subjects = 7000,
                                    .settings = {},
                                    .study = {.first = 0, .runs = runs, .shards = 1},
                                    .blocks = {},
                                    .quality = {}};
            std::int32_t total = 0;
            for (std::int32_t block = 1; block <= 10; ++block) {
                const std::int32_t losses = static_cast<std::int32_t>((run + block) % 4);
                total += losses;
                record.blocks.push_back({.blockLosses = losses,
                                         .totalLosses = total,
                                         .totalGames = 10 * block,
                                         .percentNotLost = percentNotLost(total, 10 * block),
                                         .cycles = 120 * block + 30});
            }
            file << study::csvRows(record);
        }
    }
    ~MadeUpCsv() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// What summarize does with every row: read it, check it against the rows before, and fold
// its run into the statistics.
void BM_SummarizeRows(benchmark::State& state) {
    constexpr std::uint32_t Runs = 20'000;
    const MadeUpCsv csv(Runs);
    for (auto _ : state) {
        study::RunReader reader(csv.path());
        study::StudyStatistics statistics(10);
        while (const auto run = reader.nextRun({.blocks = 10, .place = csv.path()})) {
            statistics.add(*run);
        }
        benchmark::DoNotOptimize(reader.rows());
    }
    state.counters["rows/s"] =
        benchmark::Counter(10.0 * Runs, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SummarizeRows)->Unit(benchmark::kMillisecond);

// What compare does with every row: the same reading, the runs kept in two groups (the
// file compared with itself), and the test at the last block.
void BM_CompareRows(benchmark::State& state) {
    constexpr std::uint32_t Runs = 20'000;
    const MadeUpCsv csv(Runs);
    for (auto _ : state) {
        const study::Comparison comparison =
            study::readComparison({csv.path(), csv.path()}, nullptr);
        benchmark::DoNotOptimize(study::lastBlockDifference(comparison, 1, false));
    }
    state.counters["rows/s"] =
        benchmark::Counter(2 * 10.0 * Runs, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompareRows)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ttt::bench
