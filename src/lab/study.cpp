/*
 * Makes the runs of a study on several threads and hands their records on in start-second order.
 * Workers claim run numbers in sequence, train without the lock and put each record into a ring of
 * slots; the calling thread empties the slots in order and calls consume and progress. One mutex
 * guards the ring and the counters, and one condition variable wakes both sides.
 */
#include "lab/study.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <thread>

#include "driver/learner.h"
#include "driver/training.h"

namespace ttt::lab {

namespace {

// Takes every character and keeps none: the console of a run that nobody watches.
class Nowhere : public std::streambuf {
protected:
    // Both overrides report success. An end-of-file result or a short count would set the stream's
    // badbit.
    int_type overflow(int_type character) override { return traits_type::not_eof(character); }
    std::streamsize xsputn(const char* /*text*/, std::streamsize count) override { return count; }
};

// Runs that may stand finished, waiting for their turn, per thread: the window keeps the
// memory of a study bounded however long it is.
constexpr std::uint32_t WindowPerJob = 4;

}  // namespace

RunRecord recordRun(std::uint32_t second, std::int32_t blocks) {
    Nowhere nowhere;
    std::ostream out(&nowhere);
    // The clock answers the same second at each call, so the learner sees the requested start
    // time, not the real one.
    Learner learner(out, [second] { return static_cast<std::time_t>(second); });
    RunRecord record{.second = second,
                     .subjects = static_cast<std::uint32_t>(learner.pool.size()),
                     .blocks = {}};
    record.blocks.reserve(static_cast<std::size_t>(blocks));
    trainUntilFinished(learner, blocks, [&record](const Learner& after) {
        // The callback may come several times within a block: with 2 records, a third finished
        // block gives 3 > 2 and adds one, and then 3 > 3 holds further calls off.
        if (static_cast<std::size_t>(after.testBlocksDone) > record.blocks.size()) {
            record.blocks.push_back(BlockReport{
                .blockLosses = after.blockLosses,
                .totalLosses = after.totalLosses,
                .totalGames = after.totalTestGames,
                .percentNotLost = percentNotLost(after.totalLosses, after.totalTestGames),
                .cycles = after.cycle,
            });
        }
    });
    return record;
}

std::uint32_t runStudy(const StudyPlan& plan, const std::atomic<bool>& stop,
                       const std::function<void(const RunRecord&)>& consume,
                       const std::function<void(std::uint32_t done)>& progress) {
    // 8 jobs for 3 runs make 3 threads; 0 jobs or 0 runs still make one.
    const unsigned jobs = std::max(1u, std::min<unsigned>(plan.jobs, plan.runs));
    const std::uint32_t window = WindowPerJob * jobs;
    std::vector<std::optional<RunRecord>> finished(window);  // slot: run index % window
    std::mutex mutex;
    std::condition_variable changed;
    std::uint32_t started = 0;   // runs claimed by a thread
    std::uint32_t handedOn = 0;  // runs given to consume
    // Counted from the full number, not up from 0, so that the calling thread cannot find 0 before
    // the workers have begun.
    unsigned working = jobs;

    auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            // With a window of 8, run 8 shares slot 0 with run 0, so it may start only once run 0
            // was handed on.
            changed.wait(
                lock, [&] { return stop || started == plan.runs || started < handedOn + window; });
            if (stop || started == plan.runs) {
                break;
            }
            const std::uint32_t run = started++;
            lock.unlock();
            RunRecord record = recordRun(plan.first + run, plan.blocks);
            lock.lock();
            finished[run % window] = std::move(record);
            changed.notify_all();
        }
        --working;
        changed.notify_all();
    };
    // Declared after the state the workers use, so the threads are joined before it is destroyed.
    std::vector<std::jthread> threads;
    threads.reserve(jobs);
    for (unsigned job = 0; job < jobs; ++job) {
        threads.emplace_back(work);
    }

    progress(0);
    std::unique_lock lock(mutex);
    for (;;) {
        std::optional<RunRecord>& next = finished[handedOn % window];
        if (next) {
            RunRecord record = std::move(*next);
            next.reset();
            ++handedOn;
            changed.notify_all();
            // consume runs unlocked, so that workers can store records meanwhile. handedOn may be
            // read without the lock, as this thread alone changes it.
            lock.unlock();
            consume(record);
            progress(handedOn);
            lock.lock();
            continue;
        }
        // The next slot is empty here; with no worker left, nothing more can arrive.
        if (working == 0) {
            break;
        }
        // A stop may come from a signal, which cannot notify: look again now and then.
        changed.wait_for(lock, std::chrono::milliseconds(100));
        // Wakes the workers waiting for room, so that they look at stop again.
        changed.notify_all();
        lock.unlock();
        progress(handedOn);
        lock.lock();
    }
    return handedOn;
}

}  // namespace ttt::lab
