#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "support/child.h"
#include "support/fixtures.h"
#include "support/process.h"

namespace ttt {
namespace {

using support::readFile;
using support::runShell;
using support::TempDir;

// What `serve --port 0` prints first: the address it took.
std::string addressOf(support::Child& server) {
    std::string seen;
    while (seen.find("Ctrl-C stops it.\n") == std::string::npos) {
        const std::string piece = server.readSome(std::chrono::seconds(20));
        if (piece.empty()) {
            break;
        }
        seen += piece;
    }
    const std::size_t start = seen.find("http://127.0.0.1:");
    const std::size_t end = start == std::string::npos ? start : seen.find('/', start + 17);
    return end == std::string::npos ? "" : seen.substr(start, end + 1 - start);
}

// The port of the address that a server printed: "...:8080/".
std::string portOf(const std::string& printed) {
    const std::size_t slash = printed.find("/\n");
    const std::size_t colon = printed.rfind(':', slash);
    return slash == std::string::npos || colon == std::string::npos
               ? "0"
               : printed.substr(colon + 1, slash - colon - 1);
}

// Each of the three signals stops the server, which then ends by that signal.
TEST(LabServe, EachSignalStopsTheServerAndEndsItBySignal) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        const TempDir folder;
        support::Child server({TTT_LAB_PATH, "serve", "--port", "0"}, folder.path());
        ASSERT_FALSE(addressOf(server).empty()) << readFile(folder.path() / ".err");
        ASSERT_TRUE(server.catches(signal, std::chrono::seconds(10)));
        server.signal(signal);
        const support::Ending ending = server.wait();
        EXPECT_TRUE(ending.signaled) << "signal " << signal;
        EXPECT_EQ(ending.signal, signal);
    }
}

// Another address than loopback is said to be open to anyone; a folder that is none, a
// port taken and a bad port are refused with status 2.
TEST(LabServe, SaysWhoCanReachItAndRefusesWhatItCannotServe) {
    const TempDir folder;
    {
        support::Child server({TTT_LAB_PATH, "serve", "--port", "0", "--host", "0.0.0.0"},
                              folder.path());
        const std::string printed = server.readSome(std::chrono::seconds(20));
        ASSERT_TRUE(server.catches(SIGTERM, std::chrono::seconds(10)));
        EXPECT_NE(readFile(folder.path() / ".err").find("anyone who can reach that address"),
                  std::string::npos);
        // A second server on the same port is refused, not let to share it.
        const TempDir other;
        support::Child second(
            {TTT_LAB_PATH, "serve", "--port", portOf(printed), "--host", "0.0.0.0"}, other.path());
        const support::Ending ending = second.wait();
        EXPECT_TRUE(ending.exited && ending.status == 2);
        EXPECT_NE(readFile(other.path() / ".err").find("cannot listen on 0.0.0.0 port"),
                  std::string::npos);
        server.signal(SIGTERM);
        server.wait();
    }
    const auto run = runShell(
        "$LAB serve no-such-folder 2> e1; echo $? > s1; "
        "$LAB serve --port 70000 2> e2; echo $? > s2",
        folder.path());
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(readFile(folder.path() / "s1"), "2\n");
    EXPECT_NE(readFile(folder.path() / "e1").find("'no-such-folder' is not a folder"),
              std::string::npos);
    EXPECT_EQ(readFile(folder.path() / "s2"), "2\n");
}

// A signal stops a study started from the page as Ctrl-C stops study: the server ends by
// that signal once the runs completed are in the study's new file, and no temporary file is
// left.
TEST(LabServe, ASignalStopsThePagesStudyAndKeepsItsRuns) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const TempDir folder;
        support::Child server({TTT_LAB_PATH, "serve", ".", "--port", "0"}, folder.path());
        const std::string address = addressOf(server);
        ASSERT_FALSE(address.empty()) << readFile(folder.path() / ".err");
        ASSERT_TRUE(server.catches(signal, std::chrono::seconds(10)));
        httplib::Client client(address.substr(0, address.size() - 1));
        const auto started = client.Post(
            "/api/studies/start", R"({"runs": "100000", "file": "new.csv"})", "application/json");
        ASSERT_TRUE(started && started->status == 200) << (started ? started->body : "");
        for (int tries = 0; tries < 400; ++tries) {
            const auto state = client.Get("/api/studies/running");
            if (state && state->body.find("\"done\":0,") == std::string::npos) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        server.signal(signal);
        const support::Ending ending = server.wait();
        EXPECT_TRUE(ending.signaled && ending.signal == signal) << "signal " << signal;
        const std::string written = readFile(folder.path() / "new.csv");
        EXPECT_TRUE(written.starts_with("start_second,")) << "signal " << signal;
        EXPECT_GT(std::count(written.begin(), written.end(), '\n'), 1);
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << entry.path();
        }
    }
}

}  // namespace
}  // namespace ttt
