/*
 * Drives the lab's web server over HTTP on the loopback address and holds its answers against the
 * library, against fixed figures and against the refusals that bad requests must get. One server
 * serves the whole suite while clients are made as needed, so what the server keeps, such as play
 * sessions, outlives a single test. A streamed answer ends in a line with its result or its error;
 * lastLine() cuts that line out, and result() and postJson() unwrap it and record a test failure
 * when the answer is not what it should be. The fixed figures hold for one start second and its
 * training, so they change together.
 */
#include "web/server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "driver/judging.h"
#include "driver/training.h"
#include "explain/notation.h"
#include "study/csv.h"
#include "web/api.h"

namespace ttt {
namespace {

using web::Json;

// Written out again as text in the request addresses and bodies below, so a change here has to be
// made there too, together with the figures expected of this learner.
constexpr std::uint32_t Worst = 1767225702;

// A server of the lab on a free loopback port, and a client of it.
class RunningServer {
public:
    // Port 0 lets the system choose a free port, so test programs that run side by side do not
    // collide; port() tells which one it became.
    RunningServer() : server_(web::ServerSettings{.port = 0, .trainings = 2}) {}
    httplib::Client client() const {
        httplib::Client client("127.0.0.1", server_.port());
        // A single read may wait up to 60 seconds before the client gives up and the answer turns
        // out false.
        client.set_read_timeout(60);
        return client;
    }
    int port() const { return server_.port(); }

private:
    web::ServerThread server_;
};

// The last line of a streamed answer, its result or its error.
Json lastLine(const std::string& body) {
    // Newlines at the end are passed over first, or rfind would stop at the last one and leave
    // nothing to parse. With the body "A\nB\n", `end` is 2, `start` is 1 and parsing begins at 2;
    // with a single line `start` is npos and parsing begins at 0.
    const std::size_t end = body.find_last_not_of('\n');
    const std::size_t start = body.rfind('\n', end);
    return Json::parse(body.substr(start == std::string::npos ? 0 : start + 1));
}

Json result(httplib::Result answer) {
    // The fatal ASSERT macros work only in functions that return void, so the helper records the
    // failure and returns null itself rather than read an answer that never came.
    EXPECT_TRUE(answer);
    if (!answer) {
        return {};
    }
    EXPECT_EQ(answer->status, 200) << answer->body;
    const Json line = lastLine(answer->body);
    // Status 200 is not enough, because a stream can still end in an error line; the start of the
    // body is shown then, and value() returns null for the missing key.
    EXPECT_TRUE(line.contains("result")) << answer->body.substr(0, 300);
    return line.value("result", Json());
}

Json postJson(httplib::Client& client, const std::string& path, const Json& body) {
    const auto answer = client.Post(path, body.dump(), "application/json");
    EXPECT_TRUE(answer);
    if (!answer) {
        return {};
    }
    EXPECT_EQ(answer->status, 200) << answer->body;
    // Some endpoints answer with one JSON document, others with a stream whose last line wraps the
    // result. The quoted key found anywhere in the body decides, so a plain answer must not
    // contain "result" as a key or string.
    return answer->body.find("\"result\"") != std::string::npos ? lastLine(answer->body)["result"]
                                                                : Json::parse(answer->body);
}

// GoogleTest makes a new fixture object for each test but calls SetUpTestSuite once before the
// first and TearDownTestSuite once after the last, so the server has to be static. A test must not
// count on what another one left in it, and must leave it able to answer.
class Web : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new RunningServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static RunningServer& server() { return *server_; }

private:
    static RunningServer* server_;
};
RunningServer* Web::server_ = nullptr;

// The figures that the API gives are those of the library that the terminal prints.
TEST_F(Web, EachEndpointSaysWhatItsCommandPrints) {
    httplib::Client client = server().client();
    // Trained directly by the library, as the reference for the pool's size and the judged CSV
    // below.
    const std::unique_ptr<Learner> learner = trainedLearner(Worst, 10);

    const Json about = result(client.Get("/api/learner?second=1767225702"));
    EXPECT_EQ(about["subjects"], learner->pool.size());
    EXPECT_EQ(about["percentNotLost"], 42);

    // The mark in the middle is b2, which leaves eight of the nine cells to weigh. a1 is neither
    // the cell taken nor the runner-up, so `cell` has to explain a move the learner passed over.
    const Json explained =
        result(client.Get("/api/explain?second=1767225702&board=.../.C./...&cell=a1"));
    EXPECT_EQ(explained["taken"], "c2");
    EXPECT_EQ(explained["runnerUp"], "b1");
    EXPECT_EQ(explained["cells"].size(), 8u);
    EXPECT_EQ(explained["deciding"].size(), 2u);
    EXPECT_EQ(explained["cell"]["best"].size(), 3u);
    EXPECT_NE(explained["page"].get<std::string>().find("It takes c2, 0.015 above b1"),
              std::string::npos);

    // The judgement is made a second time from the reference learner and the CSV compared as a
    // whole, so a difference in any column or digit shows.
    const Json judged = result(client.Get("/api/evaluate?second=1767225702"));
    const Quality quality = qualityOf(LearnerJudge(*learner).evaluate());
    EXPECT_EQ(judged["csv"],
              study::judgedLearnerCsv(Worst, static_cast<std::uint32_t>(learner->pool.size()), 10,
                                      ProgramSettings, quality));
    EXPECT_EQ(judged["missedWins"].size(), quality.missedWins);

    // Subject 3265 is also the first deciding one in the explanation above, so two endpoints have
    // to agree on its count of 3653.
    const Json subject = result(client.Get("/api/subject?second=1767225702&subject=3265"));
    EXPECT_EQ(subject["holds"], 3653);
    EXPECT_EQ(explained["deciding"][0]["subject"], 3265);
    EXPECT_EQ(explained["deciding"][0]["holdsOn"], 3653) << "where the evidence's feature holds";
    EXPECT_EQ(subject["examples"].size(), 6u);

    // A training of three blocks ends where the longer run below stands after its third: both give
    // 24.
    const Json timeline = result(client.Get("/api/timeline?second=1767225702&blocks=3"));
    ASSERT_EQ(timeline["rows"].size(), 3u);
    EXPECT_EQ(timeline["rows"][2]["percentNotLost"], 24);

    // The run's score reports, as the program's screen shows them.
    const Json run = result(client.Get("/api/watch?second=1767225702"));
    // Events of other types come in the same list, so the scores are picked out by type. There are
    // ten, one for each block, and the last, 42, is the figure that /api/learner gave above.
    std::vector<int> percents;
    for (const Json& event : run["events"]) {
        if (event["type"] == "block") {
            percents.push_back(event["percentNotLost"]);
        }
    }
    EXPECT_EQ(percents, (std::vector<int>{0, 15, 24, 30, 34, 37, 39, 40, 42, 42}));
    EXPECT_EQ(run["events"].back()["type"], "finished");
}

// A session of play: a game won by the person, undo, hint, why, the record, and the
// session's own learner explained.
TEST_F(Web, PlaysASessionToAWinAndKeepsItsRecord) {
    httplib::Client client = server().client();
    const Json started = postJson(client, "/api/sessions", {{"second", "1767225702"}});
    const std::string name = started["session"];
    ASSERT_EQ(name.size(), 32u);
    EXPECT_TRUE(started["personToMove"].get<bool>());
    const std::string base = "/api/sessions/" + name;
    Json state;
    // The learner replies after a1 and after b1. The three moves complete the line because this
    // learner answers a2 and c2, as the record below shows; another reply could take a cell the
    // script needs.
    for (const char* cell : {"a1", "b1", "c1"}) {
        state = postJson(client, base + "/move", {{"cell", cell}});
    }
    EXPECT_EQ(state["tally"]["text"], "You won 1, drew 0 and lost 0 of 1 game.");
    EXPECT_EQ(state["lastFinished"]["line"], (Json{"a1", "b1", "c1"}));
    EXPECT_EQ(state["lastFinished"]["end"], "You won.");

    // The second game: the learner's move answers b2, and undo takes both back.
    state = postJson(client, base + "/move", {{"cell", "b2"}});
    // Three moves stand on the board: the learner's opening, the person's b2 and the reply to it.
    // Undo removes the last two and leaves the opening.
    EXPECT_EQ(state["game"]["moves"].size(), 3u) << "the learner opened the second game";
    state = postJson(client, base + "/undo", Json::object());
    EXPECT_EQ(state["game"]["moves"].size(), 1u);
    const Json hint = postJson(client, base + "/hint", Json::object());
    EXPECT_EQ(hint["reply"]["events"][0]["type"], "hint");
    // One cell is held by the learner's opening, so the hint weighs the other eight.
    EXPECT_EQ(hint["reply"]["events"][0]["cells"].size(), 8u);
    const Json why = postJson(client, base + "/why", Json::object());
    // The learner's last move after the undo is its opening, so the board it is explained on is
    // empty.
    EXPECT_EQ(why["reply"]["events"][0]["board"], ".../.../...");

    const auto record = client.Get(base + "/record");
    ASSERT_TRUE(record);
    // The record has the finished game alone; the second one, still open with its opening move,
    // leaves no line.
    EXPECT_EQ(record->body,
              "tictactoe-lab play record: second 1767225702, blocks 10, not learning\n"
              "you a1 a2 b1 c2 c1 won\n");
    const auto explained = client.Get(base + "/explain?board=.../.C./...");
    ASSERT_TRUE(explained);
    // The same choice that /api/explain gave for this position in the first test: this session's
    // learner does not learn from play, so the game before has not moved it.
    EXPECT_EQ(Json::parse(explained->body)["taken"], "c2");

    // A record uploaded rebuilds the session's games.
    const Json loaded = postJson(client, "/api/sessions", {{"record", record->body}});
    // The opened session starts from the record alone: its one game is the last finished, and the
    // game now in play is number 2.
    EXPECT_EQ(loaded["lastFinished"]["moves"], (Json{"a1", "a2", "b1", "c2", "c1"}));
    EXPECT_EQ(loaded["number"], 2);
}

// The page loads nothing from another site and may not be framed by one.
TEST_F(Web, ThePageComesFromItselfAlone) {
    const auto page = server().client().Get("/play");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Position 0 requires the policy to begin with this directive, while the one about frames may
    // stand anywhere in it.
    EXPECT_EQ(page->get_header_value("Content-Security-Policy").find("default-src 'self'"), 0u);
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
              std::string::npos);
    EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(page->body.find("http://"), std::string::npos) << "no address of another site";
    EXPECT_EQ(page->body.find("https://"), std::string::npos);
}

// Every bad request gets its 4xx with a message, and the server goes on.
TEST_F(Web, RefusesEveryBadRequestAndGoesOn) {
    // The foreign Host below carries the right port, so its name alone is what gets it refused.
    const std::string port = std::to_string(server().port());
    // As long as a real session's name, 32 characters, so it stands for a session that the server
    // does not keep.
    const std::string session = "/api/sessions/" + std::string(32, '0');
    // One request and the refusal it must get. `field` is the input that the error has to name;
    // empty stands for an error that names none.
    struct Case {
        const char* what;
        std::string method, path, body;
        httplib::Headers headers;
        int status;
        const char* field;
    };
    // Each case has one thing wrong. Limits are tried just past the edge where it is known:
    // 4294967296 is 2 to the 32nd, the first number that a 32-bit second cannot hold, and the last
    // body is one byte longer than longestBody() allows.
    const std::vector<Case> cases{
        {"a path that climbs", "GET", "/../etc/passwd", "", {}, 400, ""},
        {"encoded dots", "GET", "/%2e%2e/%2e%2e/etc/passwd", "", {}, 400, ""},
        {"a backslash", "GET", "/play\\..\\x", "", {}, 400, ""},
        {"nothing there", "GET", "/etc/passwd", "", {}, 404, ""},
        {"no second", "GET", "/api/learner", "", {}, 400, "second"},
        {"a second out of range", "GET", "/api/learner?second=4294967296", "", {}, 400, "second"},
        {"blocks out of range", "GET", "/api/learner?second=1&blocks=1001", "", {}, 400, "blocks"},
        {"an unknown opponent",
         "GET",
         "/api/learner?second=1&opponent=mixed:0100",
         "",
         {},
         400,
         "opponent"},
        {"a name twice", "GET", "/api/learner?second=1&second=2", "", {}, 400, "second"},
        {"an unknown name", "GET", "/api/learner?second=1&runs=3", "", {}, 400, "runs"},
        {"a position of two marks",
         "GET",
         "/api/explain?second=1&board=CC./.../...",
         "",
         {},
         400,
         "board"},
        {"a cell taken",
         "GET",
         "/api/explain?second=1&board=.../.C./...&cell=b2",
         "",
         {},
         400,
         "cell"},
        {"a subject not a number",
         "GET",
         "/api/subject?second=1&subject=-1",
         "",
         {},
         400,
         "subject"},
        {"an over-long address",
         "GET",
         "/api/learner?second=1&x=" + std::string(9000, 'a'),
         "",
         {},
         414,
         ""},
        {"malformed JSON", "POST", "/api/sessions", "{\"second\":", {}, 400, ""},
        {"JSON not an object", "POST", "/api/sessions", "[1]", {}, 400, ""},
        {"a value of the wrong type",
         "POST",
         "/api/sessions",
         "{\"second\":[1]}",
         {},
         400,
         "second"},
        {"who opens, unknown",
         "POST",
         "/api/sessions",
         "{\"second\":1,\"first\":\"me\"}",
         {},
         400,
         "first"},
        {"a record that is none",
         "POST",
         "/api/sessions",
         "{\"record\":\"hello\"}",
         {},
         400,
         "record"},
        {"a session not kept", "POST", session + "/move", "{\"cell\":\"a1\"}", {}, 404, "session"},
        {"a move by GET", "GET", session + "/move", "", {}, 404, ""},
        {"another Host",
         "GET",
         "/api/learner?second=1",
         "",
         {{"Host", "evil.example:" + port}},
         421,
         ""},
        {"another site's Origin",
         "POST",
         "/api/sessions",
         "{}",
         {{"Origin", "http://evil.example"}},
         403,
         ""},
        {"a body too long",
         "POST",
         "/api/sessions",
         std::string(web::Server::longestBody() + 1, ' '),
         {},
         413,
         ""},
    };
    for (const Case& c : cases) {
        // A new client for each case, so that a connection closed by one refusal has no part in
        // the next.
        httplib::Client client = server().client();
        const auto answer = c.method == "GET"
                                ? client.Get(c.path, c.headers)
                                : client.Post(c.path, c.headers, c.body, "application/json");
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what << ": " << answer->body;
        // With exceptions off, a body that is not JSON parses to a discarded value; contains() is
        // then false and the check below fails with the body shown.
        const Json body = Json::parse(answer->body, nullptr, false);
        ASSERT_TRUE(body.contains("error")) << c.what << ": " << answer->body;
        EXPECT_FALSE(body["error"]["message"].get<std::string>().empty()) << c.what;
        // A missing field reads as an empty string, which is what the cases without one expect.
        EXPECT_EQ(body["error"].value("field", ""), c.field) << c.what;
        // And it still answers.
        EXPECT_EQ(server().client().Get("/play")->status, 200) << "after " << c.what;
    }
}

}  // namespace
}  // namespace ttt
