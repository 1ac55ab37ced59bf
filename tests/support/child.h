#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace ttt::support {

// How a child process ended: by exit with a status, or by a signal.
struct Ending {
    bool exited = false;
    int status = -1;
    bool signaled = false;
    int signal = 0;
    long peakKilobytes = 0;  // the child's largest resident set
};

// A program that a test starts as a child process, in `folder`, with its standard input
// from /dev/null, its standard output into a pipe that the test reads as it comes, and its
// standard error into `folder`/.err. The child is killed if it still runs when the object
// goes. `environment` adds variables, NAME=VALUE, to the test's own.
class Child {
public:
    Child(const std::vector<std::string>& command, const std::filesystem::path& folder,
          const std::vector<std::string>& environment = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // What the child has written since the last read, waiting up to `patience` for
    // anything; empty when nothing came in that time or the output has ended.
    std::string readSome(std::chrono::milliseconds patience);

    void signal(int number) const;

    // Whether the child catches signal `number`, waiting up to `patience` for it to install
    // its handler: a signal sent before then would end it by the default action.
    bool catches(int number, std::chrono::milliseconds patience) const;

    // Waits until the child ends, reading and dropping its output meanwhile.
    Ending wait();

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool ended_ = false;
};

}  // namespace ttt::support
