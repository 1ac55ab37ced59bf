#include "lab/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace ttt::lab {

namespace {

// Shared with the signal handler, so only lock-free atomics.
std::atomic<bool> stopFlag{false};
std::atomic<int> interrupts{0};
std::array<std::atomic<const char*>, 2> abortFiles{};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<const char*>::is_always_lock_free);

[[noreturn]] void endBy(int signal) {
    for (auto& file : abortFiles) {
        if (const char* path = file.load(); path != nullptr && path[0] != '\0') {
            ::unlink(path);
        }
    }
    // Leave the terminal on a fresh line, then die by the signal itself, so that the
    // caller sees how the program ended.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, "\n", 1);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    ::_exit(128 + signal);
}

extern "C" void onSignal(int signal) {
    if (signal == SIGINT && interrupts.fetch_add(1) == 0) {
        stopFlag.store(true);
        return;
    }
    endBy(signal);
}

}  // namespace

void handleInterrupts() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal that the lab was started ignoring stays ignored, as under nohup or in
        // the background of a script.
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
            continue;
        }
        std::signal(signal, onSignal);
    }
}

const std::atomic<bool>& stopRequested() {
    return stopFlag;
}

void requestStop() {
    stopFlag.store(true);
}

bool interrupted() {
    return interrupts.load() > 0;
}

void removeOnAbort(const char* path) {
    for (auto& file : abortFiles) {
        const char* empty = nullptr;
        if (file.compare_exchange_strong(empty, path)) {
            return;
        }
    }
}

void forgetOnAbort(const char* path) {
    for (auto& file : abortFiles) {
        const char* expected = path;
        file.compare_exchange_strong(expected, nullptr);
    }
}

}  // namespace ttt::lab
