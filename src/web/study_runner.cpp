/*
 * Turns a submitted form into one study at a time, run on a background thread, and keeps a
 * versioned JSON state that pages can wait on. A start checks the form, plans the study, opens its
 * files and hands them to the thread, which publishes progress and commits at the end. One mutex
 * serializes starting and finishing; a second guards the state and its version, and is taken
 * second where both are held. Stopping only sets a flag that the runs heed, so the thread itself
 * still commits.
 */
#include "web/study_runner.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <sstream>
#include <vector>

#include "cli/command_file.h"
#include "cli/format.h"
#include "study/report.h"
#include "study/statistics.h"
#include "study/study_files.h"
#include "study/svg.h"
#include "web/studies.h"

namespace ttt::web {

namespace {

// How often the pages hear of a study's progress at most.
constexpr std::chrono::milliseconds PublishInterval{250};

// The form's names: those of study's options, given as they are, and the others.
constexpr std::array<std::string_view, 6> OptionNames{"runs",     "first",    "blocks",
                                                      "opponent", "attempts", "interval"};
// Must hold each name of OptionNames too, as start checks the form against this list first.
// `quality` is not in OptionNames because it becomes a bare flag, not "--name=value".
constexpr std::array<std::string_view, 9> FormNames{
    "runs", "first", "blocks", "opponent", "attempts", "interval", "quality", "replace", "file"};

// Null when the field is absent; otherwise a pointer into `form`, good only while the form lives.
const std::string* valueOf(const Params& form, const std::string& name) {
    const auto found = form.find(name);
    return found == form.end() ? nullptr : &found->second;
}

}  // namespace

// The study running, or the last one: its thread and what the thread needs.
struct StudyRunner::Running {
    std::string name;  // of its file, in the folder
    study::StudyPlan plan;
    // Declared before `files`, which is built with a reference to it, so that it is destroyed
    // after them.
    std::ostringstream unused;  // standard output, where the study writes nothing
    std::unique_ptr<study::StudyFiles> files;
    std::thread thread;
    // Atomic because the study's thread sets it while start and stop read it from others.
    std::atomic<bool> ended{false};
};

// At least one thread is used even if 0 is given. Until a first study starts, the state says just
// that none is running, at version 0.
StudyRunner::StudyRunner(const StudyFolder& folder, StudyArguments arguments, unsigned threads,
                         cli::Interrupts* interrupts)
    : folder_(folder),
      arguments_(std::move(arguments)),
      threads_(std::max(1u, threads)),
      interrupts_(interrupts),
      state_({{"running", false}}) {}

StudyRunner::~StudyRunner() {
    finish();
}

void StudyRunner::finish() {
    // Closed first, so that no study starts once this one is stopped.
    const std::lock_guard lock(starting_);
    closed_ = true;
    stop();
    // Joining with `starting_` held cannot deadlock, since work takes only `mutex_`. A second call
    // finds nothing joinable and returns.
    if (running_ && running_->thread.joinable()) {
        running_->thread.join();
    }
}

void StudyRunner::start(const Params& form) {
    checkNames(form, FormNames);
    std::vector<std::string> args;
    for (const auto& [field, value] : form) {
        if (std::find(OptionNames.begin(), OptionNames.end(), field) != OptionNames.end()) {
            // A field `runs` of "500" becomes "--runs=500", so the value is read by the same code
            // as the command line's.
            args.push_back("--" + field + "=" + value);
        }
    }
    if (trueOrFalse(valueOf(form, "quality"), "quality")) {
        args.emplace_back("--quality");
    }
    const bool replace = trueOrFalse(valueOf(form, "replace"), "replace");
    const std::string* file = valueOf(form, "file");
    const std::string name = file != nullptr ? *file : std::string();
    if (name.empty()) {
        throw Refusal(400, "name the study's CSV file in 'file'", "file");
    }
    checkNewFileName(name);
    study::StudyRequest request;
    try {
        const std::vector<std::string_view> views(args.begin(), args.end());
        request = arguments_(views);
    } catch (const cli::UsageError& error) {
        throw usageRefusal(error);
    }

    // Taken only after the form is read, so that a bad form is refused without waiting for another
    // start or a finish. Held to the end of start, so two requests cannot both find no study
    // running.
    const std::lock_guard lock(starting_);
    if (closed_) {
        throw Refusal(503, "the server is stopping");
    }
    if (running_ && !running_->ended) {
        throw Refusal(409,
                      "a study is running already, into " + cli::quoted(running_->name) +
                          ": stop it, or wait for its end",
                      "file");
    }
    // A thread that has ended is still joinable, and destroying it so would terminate the program.
    // Joining also lets the old study's last publish come before the new one's first.
    if (running_ && running_->thread.joinable()) {
        running_->thread.join();
    }
    const std::filesystem::path path = folder_.folder() / name;
    std::error_code error;
    // Looks at a link itself, not at its target, so a symbolic link of this name is refused below
    // even with `replace`.
    const auto status = std::filesystem::symlink_status(path, error);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(status)) {
            throw Refusal(409, cli::quoted(name) + " is there, and is no regular file", "file");
        }
        if (!replace) {
            throw Refusal(409, cli::quoted(name) + " exists: tick Replace to replace it", "file");
        }
    }
    // Set after the arguments are read, so the file and the thread count are the server's,
    // whatever the parsing left there.
    request.csvPath = path.string();
    request.jobs = threads_;
    auto running = std::make_unique<Running>();
    running->name = name;
    try {
        running->plan = study::planStudy(request, std::time(nullptr), threads_);
    } catch (const study::PlanError& plan) {
        throw Refusal(400, plan.what());
    }
    try {
        running->files = std::make_unique<study::StudyFiles>(request, running->unused, -1);
        running->files->open(interrupts_);
    } catch (const cli::FileError& failure) {
        throw Refusal(409, folder_.relative(failure.what()), "file");
    }
    // Cleared before the new study is installed: a stop that arrives once it is visible then stays
    // in force, even before its thread begins.
    stop_ = false;
    stopAsked_ = false;
    {
        const std::lock_guard state(mutex_);
        running_ = std::move(running);
    }
    // Published before the thread exists, so that this empty progress cannot overwrite anything
    // the thread reports.
    publish(progressJson(*running_, nullptr, 0, 0.0));
    // The raw pointer stays good because a Running is replaced or destroyed only after its thread
    // is joined.
    running_->thread = std::thread([this, running = running_.get()] { work(*running); });
}

Json StudyRunner::progressJson(const Running& running, const study::StudyStatistics* statistics,
                               std::uint32_t done, double seconds) const {
    const study::StudyPlan& plan = running.plan;
    Json json{{"running", true},
              {"file", running.name},
              {"runs", plan.runs},
              {"first", plan.first},
              {"blocks", plan.blocks},
              {"settings", settingsJson(plan.settings)},
              {"settingsText", settingsText(plan.settings)},
              {"quality", plan.quality},
              {"jobs", plan.jobs},
              {"done", done},
              {"seconds", seconds},
              {"stopping", stop_.load()}};
    if (done > 0) {
        // The mean time per finished run, times the runs left: 4 of 20 runs in 10 seconds give 10
        // * 16 / 4 = 40. With none done there is no mean, so the field is left out.
        json["left"] = seconds * (plan.runs - done) / done;
    }
    if (statistics != nullptr && done > 0) {
        // The reports take an outcome, so the runs done so far are passed as one that was not
        // interrupted.
        const study::StudyOutcome sofar{
            .plan = plan, .completed = done, .interrupted = false, .seconds = seconds};
        json["svg"] = study::learningCurveSvg(*statistics, study::runsOf(sofar), false);
        json["text"] = study::summaryText(*statistics, study::runsOf(sofar), "So far:", "");
    }
    return json;
}

void StudyRunner::work(Running& running) {
    const study::StudyPlan& plan = running.plan;
    study::StudyStatistics statistics(plan.blocks, plan.quality);
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto published = start;
    std::uint32_t completed = 0;
    std::string fault;
    try {
        completed = study::runStudy(
            plan, stop_,
            [&](const study::RunRecord& record) {
                statistics.add(record);
                // Ends the runs without setting `stopAsked_`, so a failed write is not reported as
                // a stop that someone asked for.
                if (!running.files->add(record)) {
                    stop_ = true;
                }
            },
            [&](std::uint32_t done) {
                const auto now = std::chrono::steady_clock::now();
                // The last run is published even within the interval: with 250 ms between updates,
                // one ending 100 ms after the last update would otherwise be skipped.
                if (now - published >= PublishInterval || done == plan.runs) {
                    published = now;
                    publish(progressJson(running, &statistics, done, elapsed()));
                }
            });
    } catch (const std::bad_alloc&) {
        fault = "the study ran out of memory";
    } catch (const std::exception& failure) {
        fault = failure.what();
    }
    // If the runs threw, `completed` is still 0 and the outcome counts as interrupted, so the
    // commit below treats the study as stopped part way.
    const study::StudyOutcome outcome{.plan = plan,
                                      .completed = completed,
                                      .interrupted = stopAsked_.load() || !fault.empty(),
                                      .seconds = elapsed()};
    Json json = progressJson(running, &statistics, completed, outcome.seconds);
    json["running"] = false;
    // progressJson copied the stop flag, which may still be set although nothing is left to stop.
    json["stopping"] = false;
    json["interrupted"] = outcome.interrupted;
    try {
        const study::StudyFiles::Committed committed = running.files->commit(statistics, outcome);
        // Replaces the "So far:" summary with the final one. If the commit throws, the earlier
        // text stays and the error is added beside it.
        json["text"] = folder_.relative(study::outcomeText(statistics, outcome, committed, ""));
        if (committed.lateFault) {
            fault = committed.lateFault->what();
        }
    } catch (const std::exception& failure) {
        fault = failure.what();
    }
    running.files.reset();
    if (!fault.empty()) {
        json["error"] = folder_.relative(fault);
    }
    // Set after the files are released and before the last publish, so that a page that reads
    // "running": false can start another study at once.
    running.ended = true;
    publish(std::move(json));
}

void StudyRunner::stop() {
    const std::lock_guard lock(mutex_);
    // A repeated stop, or one after the study ended, changes nothing and wakes nobody.
    if (running_ && !running_->ended && !stop_) {
        stop_ = true;
        stopAsked_ = true;
        state_["stopping"] = true;
        ++version_;
        changed_.notify_all();
    }
}

void StudyRunner::publish(Json state) {
    {
        const std::lock_guard lock(mutex_);
        state_ = std::move(state);
        ++version_;
    }
    changed_.notify_all();
}

std::pair<std::uint64_t, Json> StudyRunner::state() const {
    // One lock covers both, so the version returned belongs to the state copied with it.
    const std::lock_guard lock(mutex_);
    return {version_, state_};
}

std::uint64_t StudyRunner::waitPast(std::uint64_t seen, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Returns at once if the version has already passed `seen`. After a timeout or a wake the
    // result may equal `seen`, which tells the caller that nothing changed.
    changed_.wait_for(lock, timeout, [&] { return version_ > seen || woken_; });
    return version_;
}

void StudyRunner::wake() {
    {
        const std::lock_guard lock(mutex_);
        // Never cleared, so later waits return at once as well.
        woken_ = true;
    }
    changed_.notify_all();
}

}  // namespace ttt::web
