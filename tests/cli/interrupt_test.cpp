/*
 * Checks the object that takes over the process's signals while it lives, sets a stop flag on
 * Ctrl-C, and keeps a short list of files to remove on an abort. Signal handlers belong to the
 * whole process, so each test must leave them as it found them. Scopes matter for that: the
 * closing braces trigger the restoring or releasing that the next lines check.
 */
#include "cli/interrupt.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <stdexcept>

namespace ttt::cli {
namespace {

// Does nothing; only its address matters, as a handler the tests can recognize.
extern "C" void testsOwnHandler(int /*signal*/) {}

// Returns the handler now set for a signal. The null new action makes sigaction report without
// changing anything.
void (*handlerOf(int signal))(int) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// Sets the handlers of SIGTERM and SIGHUP for one test, and puts back what it found.
class Dispositions : public ::testing::Test {
protected:
    // Both old actions are saved before either is replaced, so TearDown can restore them even
    // after a failed expectation.
    void SetUp() override {
        ::sigaction(SIGTERM, nullptr, &term_);
        ::sigaction(SIGHUP, nullptr, &hup_);
        std::signal(SIGTERM, testsOwnHandler);
        std::signal(SIGHUP, SIG_IGN);
    }
    void TearDown() override {
        ::sigaction(SIGTERM, &term_, nullptr);
        ::sigaction(SIGHUP, &hup_, nullptr);
    }

private:
    // The word struct is needed because a function has the same name.
    struct sigaction term_ {};
    struct sigaction hup_ {};
};

TEST_F(Dispositions, TheSignalsAreTheStudysWhileItLastsAndTheirOwnAfter) {
    std::atomic<bool> stop{false};
    {
        const Interrupts interrupts(stop);
        EXPECT_NE(handlerOf(SIGTERM), testsOwnHandler);
        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN) << "a signal ignored from the start stays so";
    }
    EXPECT_EQ(handlerOf(SIGTERM), testsOwnHandler);
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
}

TEST(Interrupts, TheFirstCtrlCAsksForAStopOnceTheSignalsAreLetThrough) {
    std::atomic<bool> stop{false};
    const Interrupts interrupts(stop);
    {
        // While this lives, the raised SIGINT stays pending. Its end lets the signal through to
        // the handler of interrupts, which must already be in place, since the default action
        // would end the test program.
        const Interrupts::Held held;
        ::raise(SIGINT);
        EXPECT_FALSE(stop) << "held";
    }
    EXPECT_TRUE(stop);
    EXPECT_TRUE(interrupts.interrupted());
}

// The list holds four names. A fifth throws instead of being dropped, and forgetting one makes
// room for it.
TEST(Interrupts, NoFileToRemoveIsLeftOutSilently) {
    std::atomic<bool> stop{false};
    Interrupts interrupts(stop);
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 4; ++i) {
        interrupts.removeOnAbort(names[i]);
    }
    EXPECT_THROW(interrupts.removeOnAbort(names[4]), std::length_error);
    interrupts.forget(names[1]);
    EXPECT_NO_THROW(interrupts.removeOnAbort(names[4]));
    // "b" was already forgotten, so this also shows that forgetting an absent name does no harm.
    for (const char* name : names) {
        interrupts.forget(name);
    }
}

}  // namespace
}  // namespace ttt::cli
