#pragma once

#include <atomic>
#include <csignal>

namespace ttt::cli {

// While an Interrupts lives, SIGINT, SIGTERM and SIGHUP are the command's. The first Ctrl-C
// (SIGINT) sets `stop`, for a long piece of work to wind down and report what it has done
// (a study: no further run begins, and the runs in flight are finished). A second Ctrl-C, or
// SIGTERM or SIGHUP at any time, ends the program at once: the temporary files named to
// removeOnAbort are removed, and the program dies by that signal, so that whoever started it sees
// how it ended. With `everySignalStops`, a first SIGTERM or SIGHUP stops the work as a first
// Ctrl-C does: for a session whose every finished part is worth keeping, and that a closed
// terminal ends. Signals that the program was started ignoring stay ignored. At its end the
// dispositions it found are put back. One may live at a time.
class Interrupts {
public:
    explicit Interrupts(std::atomic<bool>& stop, bool everySignalStops = false);
    ~Interrupts();
    Interrupts(const Interrupts&) = delete;
    Interrupts& operator=(const Interrupts&) = delete;

    // Whether a signal that stops the work has come, and the first that did (0 for none).
    bool interrupted() const;
    int stoppedBy() const;

    // A file to remove when a signal ends the program at once; `path` must stay valid until
    // it is forgotten. Throws std::length_error when no room is left, so that a file is
    // never left out silently.
    void removeOnAbort(const char* path);
    void forget(const char* path);

    // While an Unrestarted lives, a call that waits (opening a pipe that has no reader yet)
    // is not restarted after one of the signals: it fails with EINTR, so that its caller
    // sees the Ctrl-C and may give up the wait.
    class Unrestarted {
    public:
        explicit Unrestarted(const Interrupts& owner);
        ~Unrestarted();
        Unrestarted(const Unrestarted&) = delete;
        Unrestarted& operator=(const Unrestarted&) = delete;

    private:
        const Interrupts& interrupts_;
    };

    // While a Held lives, the three signals wait, so that a file created meanwhile can be
    // named to removeOnAbort before any of them ends the program.
    class Held {
    public:
        Held();
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        sigset_t before_;
    };

private:
    // Installs the handler for every signal that is the program's, restarting the calls
    // that it interrupts or not.
    void install(bool restart) const;

    struct sigaction found_[3];
    bool installed_[3] = {false, false, false};
};

// While a ResumeWatch lives, SIGCONT (a job stopped by Ctrl-Z and brought back by fg)
// interrupts a wait for input, so that a screen can be drawn again at once, and resumed()
// tells, once, that it came. At its end the disposition it found is put back.
class ResumeWatch {
public:
    ResumeWatch();
    ~ResumeWatch();
    ResumeWatch(const ResumeWatch&) = delete;
    ResumeWatch& operator=(const ResumeWatch&) = delete;

    // Whether SIGCONT came since the last call.
    bool resumed();

private:
    struct sigaction found_;
};

// Ends the program by `signal`, as whoever started it expects of a program that a signal
// stopped: the default disposition, the signal raised and let through. Safe in a signal
// handler.
[[noreturn]] void endBySignal(int signal);

}  // namespace ttt::cli
