/*
 * Ends the whole test process when one test runs too long. A gtest listener tells Watch when a
 * test starts and ends, and Watch's thread sleeps on a condition variable until the end or the
 * deadline. At the deadline it kills the registered process groups, removes the registered folders
 * and exits with status 1. Helpers keep that registry current through the keep and forget
 * functions, under a mutex separate from Watch's.
 */
#include "support/time_limit.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ttt::support {

namespace {

struct Leftovers {
    std::mutex mutex;
    std::vector<std::filesystem::path> folders;
    std::vector<pid_t> groups;
};

Leftovers& leftovers() {
    static Leftovers kept;
    return kept;
}

// Removes every entry equal to `value`; one that is not listed changes nothing.
template <typename Value>
void erase(std::vector<Value>& values, const Value& value) {
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

// The test that runs and when it must end, watched by a thread of its own. It lives as
// long as the process, so that the thread never waits on what is gone.
class Watch {
public:
    explicit Watch(std::chrono::seconds limit) : limit_(limit) {
        // The thread starts in the body, when all members, the mutex included, are already
        // initialised.
        std::thread([this] { watch(); }).detach();
    }

    void started(std::string name) {
        const std::lock_guard lock(mutex_);
        name_ = std::move(name);
        deadline_ = std::chrono::steady_clock::now() + limit_;
        running_ = true;
        changed_.notify_all();
    }

    void ended() {
        const std::lock_guard lock(mutex_);
        running_ = false;
        changed_.notify_all();
    }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return running_; });
            // False means the deadline passed with the test still running. A test that ends in
            // time makes it true, and the loop waits for the next start.
            if (!changed_.wait_until(lock, deadline_, [this] { return !running_; })) {
                stop();
            }
        }
    }

    // Runs with mutex_ held by watch, so the test's name cannot change and no test can start or
    // end meanwhile.
    [[noreturn]] void stop() {
        std::fprintf(stderr, "%s: stopped at the time limit of %lld s\n", name_.c_str(),
                     static_cast<long long>(limit_.count()));
        Leftovers& kept = leftovers();
        // Held until the process exits, so nothing can be registered after the lists are read.
        const std::lock_guard keptLock(kept.mutex);
        for (const pid_t group : kept.groups) {
            ::kill(-group, SIGKILL);
        }
        for (const auto& folder : kept.folders) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
        // _Exit flushes no streams and runs no destructors, which could otherwise clash with the
        // test still running, so output is flushed by hand.
        std::fflush(nullptr);
        std::_Exit(1);
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string name_;
    std::chrono::steady_clock::time_point deadline_;
    bool running_ = false;
};

class TimeLimit final : public ::testing::EmptyTestEventListener {
public:
    explicit TimeLimit(Watch& watch) : watch_(watch) {}
    void OnTestStart(const ::testing::TestInfo& test) override {
        watch_.started(std::string(test.test_suite_name()) + "." + test.name());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { watch_.ended(); }

private:
    Watch& watch_;
};

}  // namespace

void keepFolder(const std::filesystem::path& folder) {
    const std::lock_guard lock(leftovers().mutex);
    leftovers().folders.push_back(folder);
}

void forgetFolder(const std::filesystem::path& folder) {
    const std::lock_guard lock(leftovers().mutex);
    erase(leftovers().folders, folder);
}

void keepProcessGroup(pid_t group) {
    const std::lock_guard lock(leftovers().mutex);
    leftovers().groups.push_back(group);
}

void forgetProcessGroup(pid_t group) {
    const std::lock_guard lock(leftovers().mutex);
    erase(leftovers().groups, group);
}

void limitEachTest() {
    const char* given = std::getenv("TTT_TEST_TIME_LIMIT");
    const long seconds = given != nullptr ? std::strtol(given, nullptr, 10) : 240;
    // Text that is no number reads as 0, and like a negative value falls back to 240; "30" gives
    // 30 seconds. Watch is never deleted, as its detached thread uses it to the end.
    static Watch* const watch = new Watch(std::chrono::seconds(seconds > 0 ? seconds : 240));
    ::testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit(*watch));
}

}  // namespace ttt::support
