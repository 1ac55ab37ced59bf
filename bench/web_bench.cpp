#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sys/resource.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "web/api.h"
#include "web/server.h"

namespace ttt {
namespace {

using web::Json;

// A server of the lab on a free loopback port, and a client of it.
class RunningServer {
public:
    RunningServer() : server_(web::ServerSettings{.port = 0}) {}
    httplib::Client client() const {
        httplib::Client client("127.0.0.1", server_.port());
        client.set_read_timeout(120);
        client.set_tcp_nodelay(true);
        client.set_connection_timeout(30);
        return client;
    }

private:
    web::ServerThread server_;
};

// A new session of the program's learner of `second`, in which the person opens: its name.
std::string newSession(httplib::Client& client, std::uint32_t second) {
    const auto answer = client.Post(
        "/api/sessions", Json{{"second", second}, {"first", "you"}}.dump(), "application/json");
    if (!answer || answer->status != 200) {
        return {};
    }
    const std::string& body = answer->body;
    const std::size_t start = body.rfind('\n', body.size() - 2);
    return Json::parse(
        body.substr(start == std::string::npos ? 0 : start + 1))["result"]["session"];
}

// A move and its undo on the server, for the program's learner: the person's move, the
// learner's answer and the state that the page draws, twice over HTTP.
void BM_WebMoveAndUndo(benchmark::State& state) {
    const RunningServer server;
    httplib::Client client = server.client();
    client.set_keep_alive(true);
    const std::string base = "/api/sessions/" + newSession(client, 1767225702);
    for (auto _ : state) {
        const auto moved = client.Post(base + "/move", R"({"cell":"b2"})", "application/json");
        const auto undone = client.Post(base + "/undo", "{}", "application/json");
        if (!moved || moved->status != 200 || !undone || undone->status != 200) {
            state.SkipWithError("a request failed");
            break;
        }
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_WebMoveAndUndo)->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 clients at once, each starting a session of its own learner and playing 40 moves and
// undos: the requests that failed, and the server's peak resident set.
void BM_WebFiftyClients(benchmark::State& state) {
    const RunningServer server;
    constexpr int Clients = 50;
    std::atomic<int> failed = 0;
    std::uint32_t second = 1767225600;
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (int c = 0; c < Clients; ++c) {
            clients.emplace_back([&, s = second++] {
                httplib::Client client = server.client();
                const std::string name = newSession(client, s);
                if (name.empty()) {
                    ++failed;
                    return;
                }
                const std::string base = "/api/sessions/" + name;
                for (int m = 0; m < 20; ++m) {
                    const auto moved =
                        client.Post(base + "/move", R"({"cell":"b2"})", "application/json");
                    const auto undone = client.Post(base + "/undo", "{}", "application/json");
                    failed += (!moved || moved->status != 200) + (!undone || undone->status != 200);
                }
            });
        }
        for (std::thread& client : clients) {
            client.join();
        }
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["failed"] = failed.load();
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}
BENCHMARK(BM_WebFiftyClients)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace ttt
