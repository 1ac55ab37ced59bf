#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "cli/interrupt.h"
#include "web/study_runner.h"

namespace ttt::web {

// How the server is set up: where it listens (loopback unless told otherwise; port 0 takes a
// free one), the folder of studies it serves, and how many trainings may run at once (one per
// hardware thread by default), with a bound on those that wait.
// A study started from the page reads its form through `studyArguments` as study reads its
// command line (none: the server starts no studies), on the hardware threads less one, its
// temporary file made known to `interrupts`, if any.
struct ServerSettings {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::filesystem::path folder = ".";
    unsigned trainings = 0;  // 0: the hardware threads
    StudyArguments studyArguments{};
    cli::Interrupts* interrupts = nullptr;
};

// The lab's local web application: the page's files, built into the program, and the JSON
// API under /api/ that the page drives. It trusts no request: a request for anything else,
// a path with "..", a Host that is not the address it listens on, an Origin of another site,
// an over-long URL or body and malformed JSON are refused with a 4xx answer and a short
// message, and it goes on. No GET changes anything.
class Server {
public:
    explicit Server(ServerSettings settings);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds its address and returns the port, or throws std::runtime_error naming why not.
    int bind();
    // Answers requests until stop(); the requests in flight end first, and a study started
    // from the page is stopped as Ctrl-C stops study, its file committed.
    void run();
    // From any thread.
    void stop();
    // The address that it prints: "http://127.0.0.1:8080/".
    std::string address() const;

    // The longest body that a request may have: a record of play at its largest, with room
    // for its JSON.
    static std::size_t longestBody();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A server answering in a thread of its own from its making to its end, on the port it
// took: for a program that does other work beside it, as the tests and benchmarks do.
class ServerThread {
public:
    explicit ServerThread(ServerSettings settings);
    ~ServerThread();
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;
    int port() const { return port_; }

private:
    Server server_;
    int port_ = 0;
    std::thread thread_;
};

// Whether `host` names the loopback interface: 127.0.0.0/8, ::1 or localhost.
bool isLoopback(const std::string& host);

}  // namespace ttt::web
