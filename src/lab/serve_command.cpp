/*
 * Runs the lab's web server in the foreground until a signal stops it. The command line fills a
 * ServeOptions, and serve checks the folder, installs the signal handling, binds the port, prints
 * the address and then stays in the server's run loop. A signal reaches the server by way of an
 * atomic flag, which a watcher thread polls and turns into a stop request. Without TTT_WEB the
 * same command is built, but running it reports the libraries that are needed.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/command.h"
#include "cli/format.h"
#include "cli/interrupt.h"
#include "lab/lab.h"
#if TTT_WEB
#include "web/server.h"
#endif

// POSIX leaves this declaration to the program. It stands outside the namespace so that it names
// the C library's variable, which hands the lab's environment, the desktop's variables included,
// on to the browser opener.
extern char** environ;

namespace ttt::lab {

using cli::CommandHelp;
using cli::CommandLine;
using cli::Environment;
using cli::fieldOf;
using cli::UsageError;

namespace {

struct ServeOptions {
    std::optional<std::string> folder;
    std::uint32_t port = 8080;
    std::optional<std::string> host;
    bool open = false;
};

const CommandLine<ServeOptions> Line{
    "serve",
    {
        {.name = "FOLDER",
         .valueName = {},
         .field = fieldOf<&ServeOptions::folder>(),
         .help = "the folder of studies that the page serves (default: the current folder)",
         .optional = true},
        {.name = "--port",
         .valueName = "N",
         .field = fieldOf<&ServeOptions::port>(),
         .help = "listen on port N, {range}, 0 for a free one (default {default})",
         .range = {0, 65'535}},
        {.name = "--host",
         .valueName = "ADDRESS",
         .field = fieldOf<&ServeOptions::host>(),
         .help = "listen on ADDRESS instead of the loopback address 127.0.0.1: anyone who can "
                 "reach it can then use the page"},
        {.name = "--open",
         .valueName = {},
         .field = fieldOf<&ServeOptions::open>(),
         .help = "ask the desktop to open the page in the browser, where there is a desktop"},
    }};

// The address in the description repeats the default port of ServeOptions and the default host in
// serve by hand, so a change to either has to be made here too.
const CommandHelp Help{
    .description =
        "Serves the lab as a local web application, at http://127.0.0.1:8080/ by default, "
        "and prints its address: play a learner and teach it, see its score and reasons for "
        "every cell, its evaluation, its timeline and a run watched move by move; list the "
        "studies of FOLDER as they come in, summarize and compare them, and start a study "
        "that every open page watches grow. The page's "
        "files are built into the program and nothing is fetched from another site. A small "
        "JSON API under /api/ serves the page: /api/learner, /api/explain, /api/subject, "
        "/api/evaluate, /api/timeline and /api/watch take the command line's option names "
        "without their dashes as query names (second, blocks, opponent, attempts, interval, "
        "and board, cell or subject); POST /api/sessions starts a session of play, and POST "
        "/api/sessions/ID/move, undo, new, hint and why play it; /api/studies, /api/study "
        "and /api/compare read FOLDER's studies (file=NAME, relative to FOLDER), and POST "
        "/api/studies/start and stop run one.",
    .notes =
        "The server answers only to its own address (the Host header), refuses requests "
        "from other sites (the Origin header) and paths with '..', and changes nothing on a "
        "GET. At most one training runs per hardware thread, four more wait for each, and "
        "the rest are refused (503). Sessions of play are kept in memory, 1 GiB of learners "
        "at most, and dropped after 30 idle minutes; a restart loses them. Ctrl-C, SIGTERM "
        "or SIGHUP stop it once the requests in flight end, and stop a study started from "
        "the page as Ctrl-C stops study, its completed runs kept.",
    .examples = {"tictactoe-lab serve", "tictactoe-lab serve studies --port 0 --open"},
};

#if TTT_WEB
// Asks the desktop to open `address`, where there is a desktop; says why not otherwise.
void openInBrowser(const std::string& address, const Environment& environment) {
    // One of the two variables is enough, for X11 or for Wayland. Neither this case nor a failed
    // start ends the command: the message gives the address to open by hand, and the server goes
    // on.
    if (environment.variable("DISPLAY") == nullptr &&
        environment.variable("WAYLAND_DISPLAY") == nullptr) {
        environment.errors << cli::programName("serve")
                           << ": --open: there is no desktop here; open " << address
                           << " in a browser\n";
        return;
    }
    // The argument array of posix_spawnp holds pointers to non-const characters and ends with a
    // null pointer, so the texts are copied into strings that can be changed. No shell reads them,
    // and the address stays one argument whatever it contains.
    std::string program = "xdg-open";
    std::string target = address;
    char* const args[] = {program.data(), target.data(), nullptr};
    pid_t child = 0;
    // posix_spawnp looks the program up in PATH and returns an error number, not -1. A 0 tells
    // that the child was started, not that a page was opened.
    if (::posix_spawnp(&child, "xdg-open", nullptr, nullptr, args, environ) != 0) {
        environment.errors << cli::programName("serve") << ": --open: xdg-open cannot start; open "
                           << address << " in a browser\n";
    }
}

int serve(const ServeOptions& options, const Environment& environment) {
    const std::string folder = options.folder.value_or(".");
    // With an error code is_directory does not throw: a path that is missing or cannot be examined
    // gives false, and so ends in the same usage error as a plain file.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        throw UsageError("serve", "FOLDER " + cli::quoted(folder) + " is not a folder");
    }
    // Every signal of the three stops the server: the requests in flight end, a study
    // started from the page is stopped and its file committed, and then the lab ends by that
    // signal.
    std::atomic<bool> stop = false;
    // The two flags go in different directions: stop carries the wish to end to the watcher, and
    // stopped tells the watcher that the server has ended.
    std::atomic<bool> stopped = false;
    // The declaration order matters: the server below keeps a pointer to interrupts, which in turn
    // works on stop, and locals are destroyed in reverse, so each outlives its user.
    cli::Interrupts interrupts(stop, true);
    // The option's range of 0 to 65535 makes the cast of the port lossless. studyArguments is the
    // parser of the study command, so a study started from the page takes the same options as one
    // started in a terminal.
    web::ServerSettings settings{.host = options.host.value_or("127.0.0.1"),
                                 .port = static_cast<int>(options.port),
                                 .folder = folder,
                                 .trainings = environment.hardwareThreads,
                                 .studyArguments = studyArguments,
                                 .interrupts = &interrupts};
    web::Server server(settings);
    try {
        // Binding comes before the address is printed or opened, because with port 0 the system
        // picks the number only now.
        server.bind();
    } catch (const std::runtime_error& failure) {
        throw cli::FileError(failure.what());
    }
    // The warning goes to the error stream, so it is still seen when standard output is
    // redirected.
    if (!web::isLoopback(settings.host)) {
        environment.errors << cli::programName("serve") << ": listening on " << settings.host
                           << ": anyone who can reach that address can use the page\n";
    }
    environment.out << "The lab's page is at " << server.address() << "\n"
                    << "Ctrl-C stops it.\n";
    // The output is finished here and not at the end, as run() below holds this thread for as long
    // as the server lives and the address is needed meanwhile.
    cli::finishOutput(environment.out);
    if (options.open) {
        openInBrowser(server.address(), environment);
    }
    // A stop asked before the server runs is asked again until it takes.
    std::thread watcher([&] {
        // The pause of 50 ms bounds both the delay before a signal is noticed and the time that
        // join waits once the server has ended.
        while (!stopped) {
            if (stop) {
                server.stop();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    server.run();
    // The flag has to be set before the join, or the watcher would loop on and the join would not
    // return. The join in turn has to come before the locals that the watcher uses by reference go
    // away.
    stopped = true;
    watcher.join();
    // A 0 means that no signal was involved, and the command then ends with status 0.
    if (interrupts.stoppedBy() != 0) {
        cli::endBySignal(interrupts.stoppedBy());
    }
    return 0;
}
#else
// This lab was built where cpp-httplib and nlohmann-json were missing.
int serve(const ServeOptions& /*options*/, const Environment& /*environment*/) {
    // The signature matches the other serve, so ServeCommand below compiles either way and the
    // command stays known to the lab.
    throw cli::FileError(
        "this lab was built without its web server: install libcpp-httplib-dev and "
        "nlohmann-json3-dev, and build it again");
}
#endif

}  // namespace

// Line, Help and serve are template arguments, which is why they stand at namespace scope and not
// inside a function.
const Command ServeCommand = cli::commandOf<Line, Help, serve>(
    "serve", "serve the lab as a page in the browser, on this machine");

}  // namespace ttt::lab
