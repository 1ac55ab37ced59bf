#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "driver/run_observer.h"

namespace ttt::lab {

// What one run showed: the pool size it printed at start-up, and every block's report.
struct RunRecord {
    std::uint32_t second = 0;
    std::uint32_t subjects = 0;
    std::vector<BlockReport> blocks;
};

// The run that tictactoe-learner makes when started in `second`, with a test-block limit
// of `blocks`, watched by nobody but the recorder of its reports.
RunRecord recordRun(std::uint32_t second, std::int32_t blocks);

struct StudyPlan {
    std::uint32_t first = 0;  // the start second of the first run
    std::uint32_t runs = 0;   // runs for first, first + 1, ...; the last fits 32 bits
    std::int32_t blocks = 0;
    unsigned jobs = 1;  // threads making runs at once
};

// Makes the plan's runs on `jobs` threads, each thread with learners of its own, and
// hands every record to `consume` in start-second order, on the calling thread; so what
// `consume` sees does not depend on `jobs`. `progress` is called on the calling thread with
// the runs handed on so far, after each of them and at least every tenth of a second.
// Once `stop` is set no further run begins; the runs in flight are finished and handed
// on. Returns the number of runs handed on: the plan's first runs, without a gap.
// `consume` and `progress` must not throw: the threads wait for what they take in.
std::uint32_t runStudy(const StudyPlan& plan, const std::atomic<bool>& stop,
                       const std::function<void(const RunRecord&)>& consume,
                       const std::function<void(std::uint32_t done)>& progress);

}  // namespace ttt::lab
