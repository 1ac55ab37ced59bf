/*
 * Starts a program with fork and exec, hands its output back through a pipe and reports how it
 * ended. The constructor builds the argument list and paths before the fork, then registers the
 * child's process group with the time limit. readSome takes output as it arrives; wait drains the
 * rest, reaps the process and sets ended_, which tells the destructor whether there is still
 * something to kill.
 */
#include "support/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/time_limit.h"

namespace ttt::support {

Child::Child(const std::vector<std::string>& command, const std::filesystem::path& folder,
             const std::vector<std::string>& environment) {
    int pipe[2];
    // O_CLOEXEC closes both ends at exec, but the copy that dup2 makes on standard output does not
    // carry the flag and stays open.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the child");
    }
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    const std::string errors = (folder / ".err").string();
    pid_ = ::fork();
    if (pid_ == 0) {
        // A group of its own, which a test stopped at its time limit kills whole.
        ::setpgid(0, 0);
        const int input = ::open("/dev/null", O_RDONLY);
        // Opened before chdir, so a relative folder still resolves against the test's own working
        // directory.
        const int errorFile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || errorFile < 0 || ::chdir(folder.c_str()) != 0 ||
            ::dup2(input, STDIN_FILENO) < 0 || ::dup2(pipe[1], STDOUT_FILENO) < 0 ||
            ::dup2(errorFile, STDERR_FILENO) < 0) {
            ::_exit(127);
        }
        // The test's own signal dispositions are not the child's.
        for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
            ::signal(number, SIG_DFL);
        }
        for (const std::string& variable : environment) {
            ::putenv(const_cast<char*>(variable.c_str()));
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    // With the parent's write end closed, reads reach the end of output once the child's side
    // closes too.
    output_ = pipe[0];
    if (pid_ < 0) {
        throw std::runtime_error("no child process");
    }
    ::setpgid(pid_, pid_);
    // Both processes set the group, so it exists by now whichever of them ran first.
    keepProcessGroup(pid_);
}

Child::~Child() {
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    ::close(output_);
}

std::string Child::readSome(std::chrono::milliseconds patience) {
    pollfd ready{.fd = output_, .events = POLLIN, .revents = 0};
    if (::poll(&ready, 1, static_cast<int>(patience.count())) <= 0) {
        return {};
    }
    std::array<char, 65536> buffer;
    const ssize_t got = ::read(output_, buffer.data(), buffer.size());
    return got > 0 ? std::string(buffer.data(), static_cast<std::size_t>(got)) : std::string();
}

void Child::signal(int number) const {
    ::kill(pid_, number);
}

bool Child::catches(int number, std::chrono::milliseconds patience) const {
    const auto until = std::chrono::steady_clock::now() + patience;
    const std::string status = "/proc/" + std::to_string(pid_) + "/status";
    do {
        std::ifstream file(status);
        for (std::string line; std::getline(file, line);) {
            if (line.starts_with("SigCgt:")) {
                const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
                // Signal n is bit n - 1 of the hexadecimal mask: SIGTERM, 15, is caught if 4000 is
                // set.
                if ((caught >> (number - 1) & 1u) != 0) {
                    return true;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

Ending Child::wait() {
    std::array<char, 65536> buffer;
    // Draining comes first, since a child blocked on a full pipe would never exit.
    while (::read(output_, buffer.data(), buffer.size()) > 0) {
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    ended_ = true;
    // A reaped process's number can be used again, so it must not stay listed for killing.
    forgetProcessGroup(pid_);
    Ending ending;
    ending.exited = WIFEXITED(status);
    // A child ended by SIGKILL gives exited false, status -1 and signal 9.
    ending.status = ending.exited ? WEXITSTATUS(status) : -1;
    ending.signaled = WIFSIGNALED(status);
    ending.signal = ending.signaled ? WTERMSIG(status) : 0;
    ending.peakKilobytes = usage.ru_maxrss;
    return ending;
}

}  // namespace ttt::support
