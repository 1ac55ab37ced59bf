#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "driver/judging.h"
#include "driver/program.h"
#include "driver/run_observer.h"
#include "driver/settings.h"

namespace ttt::study {

// The most runs of one study, and the most shards it splits into.
inline constexpr std::uint32_t MostStudyRuns = 1'000'000;
inline constexpr std::uint32_t MostShards = 10'000;

// The whole study that a run was made for, whatever the shard that made it: its first
// start second, its number of runs, and the shards it was split into (1 for a study made in
// one piece). Files written before studies named themselves hold none: no runs.
struct StudyIdentity {
    std::uint32_t first = 0;
    std::uint32_t runs = 0;
    std::uint32_t shards = 1;
    bool known() const { return runs > 0; }
    bool operator==(const StudyIdentity&) const = default;
};

// The start seconds of shard `index` of a study, first and last: its K-th of N contiguous
// parts, the first runs mod N parts one run longer.
struct SecondRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};
SecondRange shardSeconds(const StudyIdentity& study, std::uint32_t index);
// The shard of the study that holds `second`, one of its seconds.
std::uint32_t shardOf(const StudyIdentity& study, std::uint32_t second);

// What one run showed: the pool size it printed at start-up, and every block's report.
struct RunRecord {
    std::uint32_t second = 0;
    std::uint32_t subjects = 0;
    TrainingSettings settings{};  // what it trained under
    StudyIdentity study{};        // what it was made for
    std::vector<BlockReport> blocks;
    std::vector<Quality> quality;  // of the learner at each block's close, in a study of quality
};

// The runs of a study: one for each start second from `first` on, each the run that
// tictactoe-learner makes when started in that second, with a test-block limit of `blocks`
// (or the run of other training settings).
struct StudyPlan {
    std::uint32_t first = 0;  // the start second of the first run
    std::uint32_t runs = 1;   // the last start second, first + runs - 1, fits 32 bits
    std::int32_t blocks = 1;
    unsigned jobs = 1;     // threads making runs at once, 1 to runs
    bool quality = false;  // whether each block's close is judged (LearnerJudge)
    TrainingSettings settings{};
    // The whole study, of which a shard's plan makes one part; none for a study of the
    // plan's runs alone.
    StudyIdentity study{};
};

// What a study is asked for: how many runs from which second (none: the current one), of
// how many blocks, on how many threads (none: the hardware threads), perhaps only one part
// of them, and where its files go (none: nowhere; "-": standard output).
struct StudyRequest {
    std::uint32_t runs = 100;
    std::optional<std::uint32_t> first;
    std::uint32_t blocks = RunTestBlocks;
    std::optional<std::uint32_t> jobs;
    std::optional<cli::Shard> shard;
    std::optional<std::string> csvPath;
    std::optional<std::string> svgPath;
    bool quality = false;
    TrainingSettings settings;
};

// The memory that a study's runs in flight may take together, and what one run takes, its
// learner's pool and tables and, judged at every block's close, the values of every position
// it can face: --jobs makes no more runs at once than fit.
inline constexpr std::uint64_t StudyMemoryBudget = std::uint64_t{4} << 30;  // 4 GiB
std::uint64_t runMemory(const TrainingSettings& settings, bool quality);

// A request that no study can carry out: the message says why.
class PlanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The plan of a request at the clock's second `now`: its first second from `first` or the
// clock, its last second within the start seconds, the part of a shard (the K-th of N
// contiguous parts, the first runs mod N parts one run longer), and no more threads than
// runs, nor than the memory budget holds. Throws PlanError.
StudyPlan planStudy(const StudyRequest& request, std::time_t now, unsigned hardwareThreads);

// Makes the plan's runs on `jobs` threads, each thread with learners of its own, and
// hands every record to `consume` in start-second order, on the calling thread; so what
// `consume` sees does not depend on `jobs`. `progress` is called on the calling thread with
// the runs handed on so far, after each of them and at least every tenth of a second.
// Once `stop` is set no further run begins; the runs in flight are finished and handed
// on. Returns the number of runs handed on: the plan's first runs, without a gap.
// `consume` and `progress` must not throw: the threads wait for what they take in. A run
// that fails (memory that runs out) or a thread that cannot start stops the study: every
// thread is ended, and the fault is thrown here.
std::uint32_t runStudy(const StudyPlan& plan, const std::atomic<bool>& stop,
                       const std::function<void(const RunRecord&)>& consume,
                       const std::function<void(std::uint32_t done)>& progress);

// How a study went: what was planned, how many runs were completed, and how long it took.
struct StudyOutcome {
    StudyPlan plan;
    std::uint32_t completed = 0;  // the plan's first runs
    bool interrupted = false;
    double seconds = 0.0;  // wall time
};

}  // namespace ttt::study
