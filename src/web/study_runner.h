#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "cli/interrupt.h"
#include "study/statistics.h"
#include "study/study.h"
#include "web/api.h"

namespace ttt::web {

class StudyFolder;

// Reads a study's arguments as `tictactoe-lab study` reads its command line. Throws
// cli::UsageError.
using StudyArguments = std::function<study::StudyRequest(std::span<const std::string_view> args)>;

// A study started from the page, one at a time for the server, in a thread of its own: its
// CSV written as study --csv writes it, and its progress and its curve so far for every page
// that watches.
class StudyRunner {
public:
    // Studies into files of `folder`, each on `threads` threads, their temporary files made
    // known to `interrupts` (if any), so that a signal that ends the program at once removes
    // them.
    StudyRunner(const StudyFolder& folder, StudyArguments arguments, unsigned threads,
                cli::Interrupts* interrupts);
    // Ends as finish() does.
    ~StudyRunner();
    StudyRunner(const StudyRunner&) = delete;
    StudyRunner& operator=(const StudyRunner&) = delete;

    // Starts the study of the form's values: those of study's options --runs, --first,
    // --blocks, --opponent, --attempts, --interval and --quality ("true" or "false"), under
    // their names without dashes, read as the command line reads them, and `file`, a new
    // name in the folder (checkNewFileName), which `replace` ("true") lets replace a file
    // that exists. Refuses (400) what study would refuse, (409) a file that exists without
    // `replace` and a study while another runs, naming it. Throws Refusal, or cli::FileError
    // for a file that cannot be made.
    void start(const Params& form);

    // Stops the study running as Ctrl-C stops study: no further run begins, the runs in
    // flight are finished, and the file is committed under the same rules (a file that
    // existed is not replaced by a study stopped part way).
    void stop();

    // Stops the study running, as stop() does, and waits until its file is committed; no
    // study starts after it (503).
    void finish();

    // What the study running, or the last one, is doing or did, as JSON, with its version,
    // which grows with every change: its file and plan, the runs done, the seconds taken and
    // those left, its summary and its curve so far, and at its end what its files became.
    std::pair<std::uint64_t, Json> state() const;

    // Waits until the version passes `seen`, for `timeout` at most, and returns it.
    std::uint64_t waitPast(std::uint64_t seen, std::chrono::milliseconds timeout) const;

    // Wakes every wait, for a server that stops.
    void wake();

private:
    struct Running;
    // The study's thread: its runs, its file committed, and what the pages hear of both.
    void work(Running& running);
    Json progressJson(const Running& running, const study::StudyStatistics* statistics,
                      std::uint32_t done, double seconds) const;
    void publish(Json state);

    const StudyFolder& folder_;
    StudyArguments arguments_;
    unsigned threads_;
    cli::Interrupts* interrupts_;

    std::mutex starting_;  // held while a study starts, and by the end
    bool closed_ = false;  // by finish(): no study starts any more
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::uint64_t version_ = 0;
    Json state_;
    bool woken_ = false;
    std::atomic<bool> stop_{false};       // what the runs heed
    std::atomic<bool> stopAsked_{false};  // by stop(), not by a file that failed
    std::unique_ptr<Running> running_;    // the last study started; written under both mutexes
};

}  // namespace ttt::web
