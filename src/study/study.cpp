#include "study/study.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/format.h"
#include "driver/learner.h"
#include "driver/training.h"
#include "game/positions.h"

namespace ttt::study {

namespace {

// Runs that may stand finished, waiting for their turn, per thread: the window keeps the
// memory of a study bounded however long it is.
constexpr std::uint32_t WindowPerJob = 4;

// The run that tictactoe-learner makes when started in `second`, with a test-block limit
// of `blocks` (or under other `settings`), watched by nobody but the recorder of its
// reports, and judged at every block's close with `quality`.
RunRecord recordRun(std::uint32_t second, std::int32_t blocks, bool quality,
                    const TrainingSettings& settings) {
    BlockRecorder recorder;
    Learner learner(frozenClock(second), &recorder, settings);
    if (quality) {
        recorder.judge(learner);
    }
    // The reports' room is taken after the learner's, so that it stands above the learner's
    // tables on the thread's heap: the tables, freed, are then kept for the next run rather
    // than handed back to the system and faulted in again, page by page.
    recorder.reports.reserve(static_cast<std::size_t>(blocks));
    trainUntilFinished(learner, blocks);
    return RunRecord{.second = second,
                     .subjects = static_cast<std::uint32_t>(recorder.subjects),
                     .settings = settings,
                     .blocks = std::move(recorder.reports),
                     .quality = std::move(recorder.quality)};
}

// The runs of a study take and free the same few megabytes, run after run, on every thread.
// glibc hands the freed top of a thread's heap back to the system once it passes a
// threshold, and every thread then pays for it: the system stops the others to drop the
// pages from their translations, and each page taken again faults in afresh. On 15
// threads that cost a quarter of a study's time. Kept, the memory serves the next run; the
// study's peak stays what it was.
void keepFreedMemoryForTheNextRun() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);  // glibc's largest, half a thread's heap
    });
#endif
}

}  // namespace

SecondRange shardSeconds(const StudyIdentity& study, std::uint32_t index) {
    const std::uint32_t length = study.runs / study.shards;
    const std::uint32_t longer = study.runs % study.shards;
    const std::uint32_t first = study.first + index * length + std::min(index, longer);
    return {.first = first, .last = first + length - (index < longer ? 0 : 1)};
}

std::uint32_t shardOf(const StudyIdentity& study, std::uint32_t second) {
    const std::uint32_t length = study.runs / study.shards;
    const std::uint32_t longer = study.runs % study.shards;
    const std::uint32_t offset = second - study.first;
    const std::uint32_t inLonger = longer * (length + 1);
    return offset < inLonger ? offset / (length + 1) : longer + (offset - inLonger) / length;
}

std::uint64_t runMemory(const TrainingSettings& settings, bool quality) {
    const std::uint64_t subjects = poolCapacity(settings.attempts);
    // Each table keeps four floats and a byte per record; the pool a subject, its value,
    // its slots and a duplicate key and tag. Judging keeps, at most, every faced position's
    // values, a bit each, and a copy of a block's tables for the judge.
    constexpr std::uint64_t TablesPerSubject = CellCount * (4 * sizeof(float) + 1);
    constexpr std::uint64_t PoolPerSubject =
        sizeof(Subject) + 1 + 2 * sizeof(Slot) + sizeof(std::uint64_t) + sizeof(std::uint16_t);
    constexpr std::uint64_t Overhead = 1 << 20;
    std::uint64_t bytes = Overhead + subjects * (TablesPerSubject + PoolPerSubject);
    if (quality) {
        bytes += subjects * (positionsLearnerFaces().size() / 8 + TablesPerSubject);
    }
    return bytes;
}

StudyPlan planStudy(const StudyRequest& request, std::time_t now, unsigned hardwareThreads) {
    std::uint64_t first = 0;
    std::string from;
    if (request.first) {
        first = *request.first;
        from = "--first " + std::to_string(first);
    } else if (now >= 0 && static_cast<std::uint64_t>(now) <= LastSecond) {
        first = static_cast<std::uint64_t>(now);
        from = "the clock's " + std::to_string(first);
    } else {
        throw PlanError("the clock lies outside the start seconds; give --first");
    }
    if (first + request.runs - 1 > LastSecond) {
        throw PlanError("from " + from + ", " + cli::countOf(request.runs, "run") + " end past " +
                        std::to_string(LastSecond));
    }
    std::uint32_t runs = request.runs;
    StudyIdentity study{.first = static_cast<std::uint32_t>(first), .runs = runs, .shards = 1};
    if (request.shard) {
        const cli::Shard& shard = *request.shard;
        if (!request.first) {
            throw PlanError("--shard needs --first, as the clock differs between machines");
        }
        if (shard.count > runs) {
            throw PlanError(cli::format("--shard %u/%u asks for %u parts of only %s", shard.index,
                                        shard.count, shard.count,
                                        cli::countOf(runs, "run").c_str()));
        }
        study.shards = shard.count;
        const SecondRange part = shardSeconds(study, shard.index);
        first = part.first;
        runs = part.last - part.first + 1;
    }
    const unsigned asked = request.jobs.value_or(std::max(1u, hardwareThreads));
    const std::uint64_t fit = std::max<std::uint64_t>(
        1, StudyMemoryBudget / runMemory(request.settings, request.quality));
    const auto jobs = static_cast<unsigned>(std::min<std::uint64_t>({asked, runs, fit}));
    return StudyPlan{.first = static_cast<std::uint32_t>(first),
                     .runs = runs,
                     .blocks = static_cast<std::int32_t>(request.blocks),
                     .jobs = jobs,
                     .quality = request.quality,
                     .settings = request.settings,
                     .study = study};
}

std::uint32_t runStudy(const StudyPlan& plan, const std::atomic<bool>& stop,
                       const std::function<void(const RunRecord&)>& consume,
                       const std::function<void(std::uint32_t done)>& progress) {
    assert(plan.runs >= 1 && plan.jobs >= 1 && plan.jobs <= plan.runs);
    keepFreedMemoryForTheNextRun();
    const unsigned jobs = plan.jobs;
    const std::uint32_t window = WindowPerJob * jobs;
    std::vector<std::optional<RunRecord>> finished(window);  // slot: run index % window
    std::mutex mutex;
    std::condition_variable changed;
    std::uint32_t started = 0;   // runs claimed by a thread
    std::uint32_t handedOn = 0;  // runs given to consume
    unsigned working = 0;
    std::exception_ptr fault;  // the first, which ends the study
    const auto ending = [&] { return stop || fault != nullptr; };

    auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] {
                return ending() || started == plan.runs || started < handedOn + window;
            });
            if (ending() || started == plan.runs) {
                break;
            }
            const std::uint32_t run = started++;
            lock.unlock();
            try {
                RunRecord record =
                    recordRun(plan.first + run, plan.blocks, plan.quality, plan.settings);
                record.study =
                    plan.study.known()
                        ? plan.study
                        : StudyIdentity{.first = plan.first, .runs = plan.runs, .shards = 1};
                lock.lock();
                finished[run % window] = std::move(record);
            } catch (...) {
                lock.lock();
                fault = fault ? fault : std::current_exception();
            }
            changed.notify_all();
        }
        --working;
        changed.notify_all();
    };
    std::vector<std::jthread> threads;
    try {
        threads.reserve(jobs);
        for (unsigned job = 0; job < jobs; ++job) {
            const std::lock_guard lock(mutex);
            threads.emplace_back(work);
            ++working;
        }
    } catch (...) {
        // The threads that started end before the fault goes on: they are joined here.
        {
            const std::lock_guard lock(mutex);
            fault = std::current_exception();
            changed.notify_all();
        }
        threads.clear();
        throw;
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
            lock.unlock();
            consume(record);
            progress(handedOn);
            lock.lock();
            continue;
        }
        if (fault) {
            // The run that failed cannot be handed on, nor any after it: the threads end,
            // and so does the study.
            changed.notify_all();
            lock.unlock();
            threads.clear();
            std::rethrow_exception(fault);
        }
        if (working == 0) {
            break;
        }
        // A stop may come from a signal, which cannot notify: look again now and then.
        changed.wait_for(lock, std::chrono::milliseconds(100));
        changed.notify_all();
        lock.unlock();
        progress(handedOn);
        lock.lock();
    }
    return handedOn;
}

}  // namespace ttt::study
