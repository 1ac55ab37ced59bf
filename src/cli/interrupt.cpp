/*
 * Turns SIGINT, SIGTERM and SIGHUP into either a stop that the work can wind down from or an
 * immediate end, and SIGCONT into a flag that is read once. A handler is given no object, so it
 * reaches the caller's stop flag and the files to remove through the atomics here, which the
 * Interrupts constructor sets before it installs onSignal. From then on onSignal chooses: set the
 * flag and return, or unlink the registered files and die by the signal. The destructor puts the
 * old dispositions back.
 */
#include "cli/interrupt.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cassert>
#include <stdexcept>

namespace ttt::cli {

namespace {

constexpr std::array<int, 3> Signals = {SIGINT, SIGTERM, SIGHUP};

// Shared with the signal handler, so only lock-free atomics. Two files at a time are all
// that a command writes; the rest is room to spare.
std::atomic<std::atomic<bool>*> stopTarget{nullptr};
// Zero means that no stopping signal has come yet; a signal that ends the program without asking
// for a stop is not counted.
std::atomic<int> interrupts{0};
std::atomic<bool> everySignalStops{false};
std::atomic<int> firstStop{0};
std::array<std::atomic<const char*>, 4> abortFiles{};

static_assert(std::atomic<int>::is_always_lock_free &&
              std::atomic<const char*>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free &&
              std::atomic<std::atomic<bool>*>::is_always_lock_free);

// As the handler's mask, this set keeps one of the three signals from breaking into the handling
// of another.
sigset_t theSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : Signals) {
        sigaddset(&set, signal);
    }
    return set;
}

// Runs inside the handler, so it keeps to async-signal-safe calls: no destructor runs and no
// stream is flushed.
[[noreturn]] void endBy(int signal) {
    for (auto& file : abortFiles) {
        if (const char* path = file.load(); path != nullptr) {
            ::unlink(path);
        }
    }
    // Leave the terminal on a fresh line.
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, "\n", 1);
    endBySignal(signal);
}

extern "C" void onSignal(int signal) {
    // With everySignalStops false, a first SIGINT finds 0 and stops the work, and a second finds 1
    // and falls through to endBy. A SIGTERM fails the left side, so it ends the program without
    // touching the count.
    if ((signal == SIGINT || everySignalStops.load()) && interrupts.fetch_add(1) == 0) {
        firstStop.store(signal);
        if (std::atomic<bool>* stop = stopTarget.load(); stop != nullptr) {
            stop->store(true);
        }
        return;
    }
    endBy(signal);
}

}  // namespace

// The _exit is reached only if the signal did not end the process; its status is then the one a
// shell would show, 130 for SIGINT.
void endBySignal(int signal) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(signal, &byDefault, nullptr);
    // Inside its own handler the signal is blocked: raised, it waits until it is let through.
    ::raise(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + signal);
}

Interrupts::Interrupts(std::atomic<bool>& stop, bool everyOneStops) {
    [[maybe_unused]] std::atomic<bool>* const before = stopTarget.exchange(&stop);
    assert(before == nullptr && "one Interrupts at a time");
    // Cleared before the handler goes in, so that a signal counted under an earlier Interrupts
    // does not turn the next Ctrl-C into a second one.
    interrupts.store(0);
    firstStop.store(0);
    everySignalStops.store(everyOneStops);
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        ::sigaction(Signals[i], nullptr, &found_[i]);
        // A signal that the program was started ignoring stays ignored, as under nohup or
        // in the background of a script.
        installed_[i] = found_[i].sa_handler != SIG_IGN;
    }
    install(true);
}

// May be called again over its own handler, which is how Unrestarted switches the flag. It leaves
// found_ alone, so the destructor still restores what the constructor saw.
void Interrupts::install(bool restart) const {
    struct sigaction handler {};
    handler.sa_handler = onSignal;
    handler.sa_mask = theSignals();
    handler.sa_flags = restart ? SA_RESTART : 0;
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        if (installed_[i]) {
            ::sigaction(Signals[i], &handler, nullptr);
        }
    }
}

Interrupts::Unrestarted::Unrestarted(const Interrupts& owner) : interrupts_(owner) {
    interrupts_.install(false);
}

Interrupts::Unrestarted::~Unrestarted() {
    interrupts_.install(true);
}

Interrupts::~Interrupts() {
    for (std::size_t i = 0; i < Signals.size(); ++i) {
        if (installed_[i]) {
            ::sigaction(Signals[i], &found_[i], nullptr);
        }
    }
    // Comes after the restoring, because until then a signal can still run onSignal, which needs
    // this pointer.
    stopTarget.store(nullptr);
}

bool Interrupts::interrupted() const {
    return interrupts.load() > 0;
}

int Interrupts::stoppedBy() const {
    return firstStop.load();
}

void Interrupts::removeOnAbort(const char* path) {
    for (auto& file : abortFiles) {
        // Set afresh for each slot: a failed exchange overwrites it with the path found there.
        const char* empty = nullptr;
        if (file.compare_exchange_strong(empty, path)) {
            return;
        }
    }
    throw std::length_error("no room to remove another temporary file on a signal");
}

// Compares pointers, not text, so it needs the very pointer given to removeOnAbort; an unknown one
// changes nothing.
void Interrupts::forget(const char* path) {
    for (auto& file : abortFiles) {
        const char* expected = path;
        file.compare_exchange_strong(expected, nullptr);
    }
}

namespace {

std::atomic<bool> resumedSince{false};

extern "C" void onResume(int /*signal*/) {
    resumedSince.store(true);
}

}  // namespace

ResumeWatch::ResumeWatch() {
    struct sigaction handler {};
    handler.sa_handler = onResume;
    sigemptyset(&handler.sa_mask);
    handler.sa_flags = 0;  // a wait for input ends, to be taken up again
    ::sigaction(SIGCONT, &handler, &found_);
    resumedSince.store(false);
}

ResumeWatch::~ResumeWatch() {
    ::sigaction(SIGCONT, &found_, nullptr);
}

bool ResumeWatch::resumed() {
    // Reads and clears in one step, so a SIGCONT that comes between two calls is not lost.
    return resumedSince.exchange(false);
}

Interrupts::Held::Held() {
    const sigset_t set = theSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, &before_);
}

// Puts back the earlier mask instead of unblocking the three, so an inner Held does not end the
// hold of an outer one.
Interrupts::Held::~Held() {
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace ttt::cli
