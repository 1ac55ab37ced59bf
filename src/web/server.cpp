/*
 * Serves the page and its JSON API over HTTP, with one shared state behind the routes. A request
 * passes a check of its Host, Origin and path before it is routed; its handler then reads its
 * values and throws Refusal while a status can still be chosen. Long work runs later, inside a
 * chunked stream, where a failure can be told only as a line of JSON. Trainings compete for a
 * bounded number of places, while kept learners and sessions are shared between requests under
 * locks of their own. The server must be bound before it is run, and as running blocks, stopping
 * it takes another thread.
 */
#include "web/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "cli/format.h"
#include "explain/notation.h"
#include "web/api.h"
#include "web/page.h"
#include "web/sessions.h"
#include "web/studies.h"
#include "web/study_runner.h"

namespace ttt::web {

namespace {

// Trained learners kept for the requests that only read one (explain, evaluate).
constexpr std::size_t KeptLearners = 8;
// The trainings that may wait for a thread, for each that runs.
constexpr unsigned WaitingPerTraining = 4;
// The pages that may watch the studies at once, each holding a connection, and how often a
// connection that has heard nothing is told that the server is still there.
constexpr unsigned MostWatchers = 32;
constexpr std::chrono::seconds Heartbeat{15};
// The events loop looks at the heartbeat once a turn, so a heartbeat goes out at the first turn
// after 15 seconds of silence, not at the exact second.
constexpr std::chrono::milliseconds WatchInterval{500};

const char* const JsonType = "application/json";
const char* const StreamType = "application/x-ndjson";

void answer(httplib::Response& response, const Json& json, int status = 200) {
    response.status = status;
    response.set_content(json.dump(), JsonType);
}

void refuse(httplib::Response& response, const Refusal& refusal) {
    answer(response, refusal.json(), refusal.status());
}

// An empty body reads as an empty object, so a POST that needs no values, such as undo or hint,
// may come without one. Otherwise any JSON value is returned, an array or a number too: a caller
// that needs an object must check for it.
Json bodyOf(const httplib::Request& request) {
    if (request.body.empty()) {
        return Json::object();
    }
    try {
        // Caught here because the exception handler would answer a parse error as a 500, though
        // the fault is the request's.
        return Json::parse(request.body);
    } catch (const Json::parse_error&) {
        throw Refusal(400, "the body is not JSON");
    }
}

// Whether the raw path of a request tries to climb out of where it points: "..", its dots
// encoded, or a backslash.
bool climbs(const std::string& target) {
    // The target is still percent-encoded here, and hex digits may be of either case: lowered,
    // "%2E" and "%5C" are found by the same searches as "%2e" and "%5c".
    std::string lower(target);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The test is deliberately wide: one encoded dot, or two dots inside a name such as a..b, is
    // enough to match.
    return lower.find("..") != std::string::npos || lower.find("%2e") != std::string::npos ||
           lower.find("%5c") != std::string::npos || lower.find('\\') != std::string::npos;
}

// The query of a request with every value as it was given. The library's keeps a name and
// value given twice once, but a file compared with itself is named twice.
Params queryOf(const httplib::Request& request) {
    Params params;
    const std::size_t mark = request.target.find('?');
    if (mark == std::string::npos) {
        return params;
    }
    const std::string_view query = std::string_view(request.target).substr(mark + 1);
    // Walks the pairs between '&' signs; a missing '&' (npos) is cut to the query's size. For
    // "file=a&file=a", of 13 characters, the first pair ends at 6, the second runs from 7 to 13,
    // and start becomes 14, which ends the loop. Both pairs are kept, as Params is a multimap.
    for (std::size_t start = 0; start <= query.size();) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        // Empty pairs, as in "a=1&&b=2" or after a last '&', are skipped and do not become a value
        // with an empty name.
        if (!pair.empty()) {
            // A pair without '=' becomes a name with an empty value; the min below keeps substr
            // from starting past the end, which would throw. Names and values are decoded after
            // the split, so an encoded '&' or '=' stays part of its value, and '+' becomes a
            // space.
            const std::size_t equals = std::min(pair.find('='), pair.size());
            params.emplace(httplib::detail::decode_url(std::string(pair.substr(0, equals)), true),
                           httplib::detail::decode_url(
                               std::string(pair.substr(std::min(equals + 1, pair.size()))), true));
        }
        start = end + 1;
    }
    return params;
}

}  // namespace

// The IPv6 address counts both bare and in brackets. Nothing is looked up, so another name of this
// machine gives false.
bool isLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

// The server's parts: its HTTP server, its sessions and learners, the bound on its
// trainings, and the folder of studies with the study started from the page.
struct Server::State {
    // Members are built in the order of their declaration, so settings must stay declared before
    // folder, and folder before runner, which take their arguments from them. hardware_concurrency
    // may return 0: the max turns that into 1 before the subtraction, which on an unsigned 0 would
    // wrap. Eight threads give the runner 7; one, or an unknown number, gives it 0.
    explicit State(ServerSettings given)
        : settings(std::move(given)),
          folder(settings.folder),
          runner(folder, settings.studyArguments,
                 std::max(1u, std::thread::hardware_concurrency()) - 1, settings.interrupts) {}

    ServerSettings settings;
    httplib::Server http;
    Sessions sessions;
    StudyFolder folder;
    StudyRunner runner;  // on the hardware threads less one
    // Set by stop on one thread and read by the event streams on others, hence atomic.
    std::atomic<bool> stopping = false;
    // The event streams now open: raised by the route before its stream begins and lowered when
    // the library releases the stream.
    std::atomic<unsigned> watchers = 0;
    // The port really bound, set by bind. The check of Host and Origin compares with it, so it
    // must be known before a request is served.
    int port = 0;
    // Noted by the socket options callback while the library binds, because bind needs it
    // afterwards to lengthen the backlog.
    int socket = -1;  // the listening socket

    // The trainings running, and those waiting for a thread.
    std::mutex trainingMutex;
    // Signalled when a training ends; running and waiting change under trainingMutex alone.
    std::condition_variable trainingFree;
    unsigned running = 0;
    unsigned waiting = 0;
    // Set once in the server's constructor, before there are requests, and at least 1 from then
    // on: with 0, a training would wait for ever.
    unsigned mostRunning = 1;

    // Guards the list, not the learners in it: each has its own lock for use. It is not held
    // during a training, so other requests can find their learners meanwhile.
    std::mutex learnersMutex;
    std::list<std::shared_ptr<SharedLearner>> learners;  // the latest used first

    // A place among the trainings, held while one runs. Refuses (503) when too many wait.
    class TrainingPlace {
    public:
        // Waits until a place is free, then counts as running until destroyed. With 2 trainings
        // allowed, 8 may wait: a request that finds 8 waiting is refused at once. The refusal
        // comes before any count is changed, as the destructor does not run for an object whose
        // constructor threw.
        explicit TrainingPlace(State& state) : state_(state) {
            std::unique_lock lock(state_.trainingMutex);
            if (state_.waiting >= WaitingPerTraining * state_.mostRunning) {
                throw Refusal(503, "the server is busy with other trainings; try again later");
            }
            ++state_.waiting;
            // The wait gives up the mutex while it blocks and passes straight through when a place
            // is free. The condition is tested again on waking, as another thread may have taken
            // the place first or the wake may be spurious.
            state_.trainingFree.wait(lock, [&] { return state_.running < state_.mostRunning; });
            --state_.waiting;
            ++state_.running;
        }
        // Gives the place back however the training ended, by a result, a Cancelled or another
        // exception.
        ~TrainingPlace() {
            {
                const std::lock_guard lock(state_.trainingMutex);
                --state_.running;
            }
            // One place came free, so one waiter is woken, after the mutex is released so that it
            // need not block on it again.
            state_.trainingFree.notify_one();
        }
        TrainingPlace(const TrainingPlace&) = delete;
        TrainingPlace& operator=(const TrainingPlace&) = delete;

    private:
        State& state_;
    };

    // The trained learner of `key`, kept or trained now.
    std::shared_ptr<SharedLearner> learnerOf(const LearnerKey& key, const Progress& progress) {
        {
            const std::lock_guard lock(learnersMutex);
            const auto found = std::find_if(learners.begin(), learners.end(),
                                            [&](const auto& kept) { return kept->key == key; });
            if (found != learners.end()) {
                // Splicing moves the list's node to the front without copying it or touching the
                // others, which keeps the list in order of last use.
                learners.splice(learners.begin(), learners, found);
                return learners.front();
            }
        }
        // From here until the learner is trained no list lock is held and nothing is listed, so a
        // request for the same key in that time trains a learner of its own.
        auto shared = std::make_shared<SharedLearner>();
        shared->key = key;
        {
            // The place lives in a block of its own, so it is given back before the list is
            // locked.
            const TrainingPlace place(*this);
            shared->learner = trainLearner(key, progress);
        }
        const std::lock_guard lock(learnersMutex);
        // Listed only once trained: a training that was cancelled or failed leaves no entry
        // without a learner.
        learners.push_front(shared);
        // The list grows by one at a time, so one removal keeps it at 8. The ninth learner pushes
        // out the one used longest ago; a request still reading that one keeps it alive through
        // its shared_ptr.
        if (learners.size() > KeptLearners) {
            learners.pop_back();
        }
        return shared;
    }

    // Answers with a stream of lines of JSON: a line {"progress": ...} as the work goes, then
    // {"result": ...} or {"error": ...}. The work stops when the client goes away.
    void stream(httplib::Response& response, std::function<Json(const Progress& progress)> work) {
        // The provider runs after the handler has returned, when the status and headers are
        // already on their way. So the work must own what it uses, which is why the routes capture
        // their request by value, and exceptions must be caught here, not left to the exception
        // handler.
        response.set_chunked_content_provider(
            StreamType, [work = std::move(work)](std::size_t /*offset*/, httplib::DataSink& sink) {
                const auto line = [&](const Json& json) {
                    // JSON escapes line breaks within strings, so the one at the end is the only
                    // one and the client can split the stream on it.
                    const std::string text = json.dump() + "\n";
                    return sink.is_writable() && sink.write(text.data(), text.size());
                };
                const Progress progress = [&](std::int64_t done, std::int64_t of,
                                              const char* what) {
                    // The result of the write goes back to the work: false once the client can no
                    // longer be written to, which is how the work learns to stop.
                    return line({{"progress", {{"done", done}, {"of", of}, {"what", what}}}});
                };
                try {
                    line({{"result", work(progress)}});
                } catch (const Refusal& refusal) {
                    line(refusal.json());
                } catch (const Cancelled&) {
                    // Returning false makes the library drop the connection without a proper end
                    // to the stream, as nobody is there to read one.
                    return false;
                } catch (const std::bad_alloc&) {
                    line(Refusal(503, "the server ran out of memory for this request").json());
                } catch (const std::exception&) {
                    // A fixed text, so that the words of an internal exception do not reach the
                    // client.
                    line(Refusal(500, "the request failed").json());
                }
                // Ends the chunked answer. Without it the library would call the provider again,
                // and the whole work would run a second time.
                sink.done();
                return true;
            });
    }

    // Refuses what no request may do, before it is routed: a Host that is not the server's
    // address (DNS rebinding), an Origin of another site, a path that climbs.
    bool admits(const httplib::Request& request, httplib::Response& response) const {
        const std::string host = request.get_header_value("Host");
        const std::string colonPort = ":" + std::to_string(port);
        // A host setting with a colon is an IPv6 address, which headers write in brackets: for
        // "::1" and port 8080 the name to match is "[::1]:8080".
        const std::string own = settings.host.find(':') != std::string::npos
                                    ? "[" + settings.host + "]"
                                    : settings.host;
        // When the server listens on loopback, any of the three usual names of this machine will
        // do, whichever was set, but still with the port.
        const auto named = [&](const std::string& name) {
            return name == own + colonPort ||
                   (isLoopback(settings.host) &&
                    (name == "localhost" + colonPort || name == "127.0.0.1" + colonPort ||
                     name == "[::1]" + colonPort));
        };
        if (!named(host)) {
            refuse(response, Refusal(421, "this server answers only to its own address"));
            return false;
        }
        // Browsers leave Origin out of many plain page loads, so its absence is accepted; when
        // present it must name this server.
        if (request.has_header("Origin")) {
            const std::string origin = request.get_header_value("Origin");
            const std::string prefix = "http://";
            // An https origin, or the word "null" that browsers send for an opaque one, lacks the
            // prefix and is refused.
            if (!origin.starts_with(prefix) || !named(origin.substr(prefix.size()))) {
                refuse(response, Refusal(403, "requests from another site are refused"));
                return false;
            }
        }
        // Only the path is tested, as a query value may rightly hold two dots. Without a '?', find
        // gives npos and the whole target is taken.
        if (climbs(request.target.substr(0, request.target.find('?')))) {
            refuse(response, Refusal(400, "a path may not climb with .."));
            return false;
        }
        return true;
    }

    void routes();
    void studyRoutes();
};

// A route's handler throws Refusal for a request it refuses: the exception handler below
// answers it.
void Server::State::routes() {
    // The page's files; each view of the page is an address of its own.
    for (const PageFile& file : pageFiles()) {
        // The handler refers to the file itself, not to a copy, so the span of pageFiles must lie
        // over storage that outlives the server.
        http.Get(std::string(file.path), [&file](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(file.body), std::string(file.type));
            // The browser may keep its copy but must ask again before using it, so a newer
            // program's page is not hidden by an old one.
            res.set_header("Cache-Control", "no-cache");
        });
    }
    // The page has no icon: say so without an error.
    http.Get("/favicon.ico",
             [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    for (const char* view : {"/", "/play", "/explain", "/evaluate", "/timeline", "/watch",
                             "/studies", "/study", "/compare"}) {
        // Each view sends the first of pageFiles, so the order of that span matters; a view's
        // address can be opened or reloaded directly.
        http.Get(view, [](const httplib::Request&, httplib::Response& res) {
            const PageFile& index = pageFiles().front();
            res.set_content(std::string(index.body), std::string(index.type));
            res.set_header("Cache-Control", "no-cache");
        });
    }

    // What a trained learner says: each trains it (or finds it kept) in a stream, once the
    // request's own values are checked.
    const auto learnerRoute = [this](const char* path, std::vector<std::string> names, auto check,
                                     auto respond) {
        // The names, the check and the responder are copied into the handler, as routes has long
        // returned when a request arrives.
        http.Get(path, [this, names, check, respond](const httplib::Request& req,
                                                     httplib::Response& res) {
            const LearnerRequest request = learnerRequest(req.params, names);
            // Runs before the stream begins, so a bad value gets its own status and costs no
            // training.
            check(request);
            stream(res, [this, request, respond](const Progress& progress) {
                const std::shared_ptr<SharedLearner> shared = learnerOf(request.key, progress);
                // Held until the answer is built, since even reading a learner encodes positions
                // into its pool. Two requests for one kept learner thus answer in turn.
                const std::lock_guard lock(shared->use);
                return respond(request, *shared->learner);
            });
        });
    };
    const auto nothingToCheck = [](const LearnerRequest&) {};
    learnerRoute("/api/learner", {}, nothingToCheck,
                 [](const LearnerRequest& request, Learner& learner) {
                     return learnerJson(request.key, learner);
                 });
    learnerRoute(
        "/api/explain", {"board", "cell"},
        [](const LearnerRequest& request) {
            checkExplained(request.value("board"), request.value("cell"));
        },
        [](const LearnerRequest& request, Learner& learner) {
            // The board can be dereferenced because the check has refused a request without one;
            // the cell may be null, meaning none was asked about.
            return explainJson(request.key, learner, *request.value("board"),
                               request.value("cell"));
        });
    learnerRoute(
        "/api/subject", {"subject"},
        [](const LearnerRequest& request) {
            const std::string* subject = request.value("subject");
            // Only the form of the number is checked here, while a refusal can still have its own
            // status and before a training is spent on it.
            if (subject == nullptr || !cli::readWholeNumber(*subject)) {
                throw Refusal(400, "'subject' must be a subject's number in the pool", "subject");
            }
        },
        [](const LearnerRequest& request, Learner& learner) {
            return subjectJson(request.key, learner, *request.value("subject"));
        });
    learnerRoute("/api/evaluate", {}, nothingToCheck,
                 [](const LearnerRequest& request, Learner& learner) {
                     return evaluationJson(request.key, learner);
                 });

    http.Get("/api/timeline", [this](const httplib::Request& req, httplib::Response& res) {
        const LearnerRequest request = learnerRequest(req.params, {});
        stream(res, [this, request](const Progress& progress) {
            // This work does not go through learnerOf, so it must take its training place itself;
            // it neither reads nor fills the list of kept learners.
            const TrainingPlace place(*this);
            return timelineJson(request.key, progress);
        });
    });
    http.Get("/api/watch", [this](const httplib::Request& req, httplib::Response& res) {
        const LearnerRequest request = learnerRequest(req.params, {});
        // learnerRequest accepts blocks as one of the learner's own names, so it has to be refused
        // separately here.
        if (req.params.count("blocks") > 0) {
            throw Refusal(400, "a run watched is the program's run of ten test blocks", "blocks");
        }
        // The progress is left unused: the stream holds a single line, the result or an error.
        stream(res, [this, request](const Progress&) {
            const TrainingPlace place(*this);
            return runEventsJson(request.key);
        });
    });

    studyRoutes();

    // Sessions of play.
    http.Post("/api/sessions", [this](const httplib::Request& req, httplib::Response& res) {
        // The plan is read before the stream begins, so a bad one is refused with its own status.
        // The shared_ptr makes the work copyable, as std::function demands, and lets the plan be
        // moved out although the lambda is const; the work can therefore run only once.
        auto plan = std::make_shared<SessionPlan>(sessionPlan(paramsOfBody(bodyOf(req))));
        stream(res, [this, plan](const Progress& progress) {
            std::unique_ptr<KeptSession> kept;
            {
                // The place is held for the making of the session alone and given back before play
                // starts.
                const TrainingPlace place(*this);
                kept = newSession(std::move(*plan), progress);
            }
            const play::Reply reply = kept->session->start();
            const Json events = replyJson(reply, kept->session->settings());
            // Taken before the move below, which leaves kept null; the session must stay at the
            // same address once handed over. No lock is needed to read it, as its name has not yet
            // been sent to anyone.
            const KeptSession& made = *kept;
            const std::string name = sessions.keep(std::move(kept));
            Json json = sessionJson(name, made);
            json["reply"] = events;
            return json;
        });
    });
    // The pattern takes exactly 32 lowercase hex digits; any other name matches no route and gets
    // the 404 of the error handler. The shared_ptr from find keeps the session alive for the
    // length of the request.
    http.Get(R"(/api/sessions/([0-9a-f]{32}))",
             [this](const httplib::Request& req, httplib::Response& res) {
                 const std::shared_ptr<KeptSession> kept = sessions.find(req.matches[1]);
                 const std::lock_guard lock(kept->use);
                 answer(res, sessionJson(req.matches[1], *kept));
             });
    http.Get(R"(/api/sessions/([0-9a-f]{32})/record)", [this](const httplib::Request& req,
                                                              httplib::Response& res) {
        const std::shared_ptr<KeptSession> kept = sessions.find(req.matches[1]);
        const std::lock_guard lock(kept->use);
        const play::RecordedLearner learner = kept->session->recordedLearner();
        // Sent as an attachment, so the browser saves it: a learner of second 42 gives
        // tictactoe-play-42.txt.
        res.set_content(play::recordText(learner, kept->session->games()),
                        "text/plain; charset=utf-8");
        res.set_header("Content-Disposition", "attachment; filename=\"tictactoe-play-" +
                                                  std::to_string(learner.second) + ".txt\"");
    });
    // What the session's learner, taught by the person's games, makes of a position.
    http.Get(R"(/api/sessions/([0-9a-f]{32})/explain)",
             [this](const httplib::Request& req, httplib::Response& res) {
                 const std::shared_ptr<KeptSession> kept = sessions.find(req.matches[1]);
                 const Params& params = req.params;
                 const play::RecordedLearner learner = kept->session->recordedLearner();
                 // Describes the session's learner for the answer. It is not used to look one up:
                 // the explanation comes from the session's own learner, which the games have
                 // changed.
                 const LearnerKey key{.second = learner.second,
                                      .blocks = static_cast<std::uint32_t>(learner.blocks),
                                      .settings = learner.settings};
                 // Points into the request's own values, which live as long as the handler; null
                 // when the name is absent.
                 const auto only = [&](const char* name) -> const std::string* {
                     const auto found = params.find(name);
                     return found == params.end() ? nullptr : &found->second;
                 };
                 // learnerRequest is not used here, since it would also accept settings of a
                 // learner, and this learner is fixed by the session. A name given twice, as in
                 // "cell=a1&cell=b2", is refused, so each lookup has one answer.
                 for (const auto& [name, value] : params) {
                     if ((name != "board" && name != "cell") || params.count(name) > 1) {
                         throw Refusal(400, "this request takes board and cell, once each", name);
                     }
                 }
                 const std::string* board = only("board");
                 checkExplained(board, only("cell"));
                 const std::lock_guard lock(kept->use);
                 answer(res, explainJson(key, *kept->learner, *board, only("cell")));
             });
    http.Post(R"(/api/sessions/([0-9a-f]{32})/(move|undo|new|hint|why))",
              [this](const httplib::Request& req, httplib::Response& res) {
                  const std::shared_ptr<KeptSession> kept = sessions.find(req.matches[1]);
                  const std::string command = req.matches[2];
                  const Json body = bodyOf(req);
                  // Asked of all five commands, even those that read nothing from the body.
                  if (!body.is_object()) {
                      throw Refusal(400, "the body must be a JSON object");
                  }
                  const std::lock_guard lock(kept->use);
                  play::Session& session = *kept->session;
                  // Tested under the lock, so no other request can fill the record between this
                  // test and the command. A full session refuses hint and why as well.
                  if (session.full()) {
                      throw Refusal(409, "the record of this session is full");
                  }
                  play::Reply reply;
                  if (command == "move") {
                      const auto cell = body.find("cell");
                      // The type is tested first, because reading a number as a string would throw
                      // and end as a 500. So the number 5 is refused here, while the text "5" goes
                      // on to parseCell.
                      if (cell == body.end() || !cell->is_string()) {
                          throw Refusal(400, "'cell' must name a cell, as b2", "cell");
                      }
                      const std::optional<TableCell> parsed =
                          explain::parseCell(cell->get<std::string>());
                      if (!parsed) {
                          throw Refusal(400,
                                        "'cell' must name a cell, a1 to c3 or 1 to 9, not " +
                                            cli::quoted(cell->get<std::string>()),
                                        "cell");
                      }
                      reply = session.play(*parsed);
                  } else if (command == "undo") {
                      reply = session.undo();
                  } else if (command == "new") {
                      reply = session.abandon();
                  } else if (command == "hint") {
                      reply = session.hint();
                  } else {
                      // Only why is left, as the route's pattern lets no other word through.
                      reply = session.why();
                  }
                  // Read after the command and under the same lock, so the state shown is the one
                  // that the reply led to.
                  Json json = sessionJson(req.matches[1], *kept);
                  json["reply"] = replyJson(reply, session.settings());
                  answer(res, json);
              });

    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        // Handled stops the library from routing the request, and the refusal that admits wrote is
        // sent as it is.
        return admits(req, res) ? httplib::Server::HandlerResponse::Unhandled
                                : httplib::Server::HandlerResponse::Handled;
    });
    // Every answer: the page may load nothing from elsewhere and may not be framed by
    // another site (which could steer its clicks), and no answer's type is guessed.
    http.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; frame-ancestors 'none'; "
                       "base-uri 'none'; form-action 'self'");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("Referrer-Policy", "no-referrer");
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // A refusal already has its body, which must be kept; a body is written here for the
        // library's own errors, such as an unknown address.
        if (res.body.empty()) {
            const char* message = res.status == 404   ? "there is nothing at this address"
                                  : res.status == 413 ? "the request is too long"
                                  : res.status == 414 ? "the address is too long"
                                                      : "the request is refused";
            // The status is passed again because answer would otherwise reset it to 200.
            answer(res, Refusal(res.status, message).json(), res.status);
        }
    });
    http.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
            try {
                // Rethrown so that its type can be told. This covers what a handler throws before
                // its answer begins; a stream deals with its own exceptions.
                std::rethrow_exception(error);
            } catch (const Refusal& refusal) {
                refuse(res, refusal);
            } catch (const std::bad_alloc&) {
                refuse(res, Refusal(503, "the server ran out of memory for this request"));
            } catch (...) {
                refuse(res, Refusal(500, "the request failed"));
            }
        });
    // A longer body is turned away by the library with 413, which the error handler puts into
    // words.
    http.set_payload_max_length(longestBody());
}

// The studies of the folder: the list, one study and a comparison read as summarize and
// compare read them, a study started and stopped, and the stream of events that tells the
// pages of every change to the list and to the study running.
void Server::State::studyRoutes() {
    const auto partial = [](const Params& params) {
        const auto found = params.find("partial");
        return trueOrFalse(found == params.end() ? nullptr : &found->second, "partial");
    };
    http.Get("/api/studies", [this](const httplib::Request& req, httplib::Response& res) {
        if (!req.params.empty()) {
            throw Refusal(400, "the list of studies takes no values");
        }
        // The listing is already JSON text, so it is sent as it stands and not through answer,
        // which would need a parsed value.
        res.set_content(*folder.listing().second, JsonType);
    });
    http.Get("/api/study", [this, partial](const httplib::Request& req, httplib::Response& res) {
        const Params params = queryOf(req);
        constexpr std::array<std::string_view, 2> Names{"file", "partial"};
        checkNames(params, Names, "file");
        answer(res, summaryJson(folder, folder.filesNamed(params), partial(params)));
    });
    http.Get("/api/compare", [this, partial](const httplib::Request& req, httplib::Response& res) {
        const Params params = queryOf(req);
        constexpr std::array<std::string_view, 3> Names{"file", "by", "partial"};
        checkNames(params, Names, "file");
        // Stays null when the request has no 'by', so the comparison can tell that none was named;
        // a name that is no setting is refused and not taken for none.
        const Setting* by = nullptr;
        if (const auto found = params.find("by"); found != params.end()) {
            by = settingNamed(found->second);
            if (by == nullptr) {
                throw Refusal(400, "'by' must name a setting: opponent, attempts or interval",
                              "by");
            }
        }
        answer(res, comparisonJson(folder, folder.filesNamed(params), by, partial(params)));
    });
    http.Post("/api/studies/start", [this](const httplib::Request& req, httplib::Response& res) {
        if (!settings.studyArguments) {
            throw Refusal(403, "this server starts no studies");
        }
        runner.start(paramsOfBody(bodyOf(req)));
        answer(res, runner.state().second);
    });
    http.Get("/api/studies/running", [this](const httplib::Request& req, httplib::Response& res) {
        if (!req.params.empty()) {
            throw Refusal(400, "the study running takes no values");
        }
        answer(res, runner.state().second);
    });
    http.Post("/api/studies/stop", [this](const httplib::Request&, httplib::Response& res) {
        runner.stop();
        answer(res, runner.state().second);
    });
    http.Get("/api/studies/events", [this](const httplib::Request& req, httplib::Response& res) {
        if (!req.params.empty()) {
            throw Refusal(400, "the events of the studies take no values");
        }
        // Counts first and tests after, in one atomic step, so two requests at once cannot both
        // take the last place. The 33rd watcher sees 33, takes its count back and is refused.
        if (++watchers > MostWatchers) {
            --watchers;
            throw Refusal(503, "too many pages watch the studies at once; try again later");
        }
        res.set_header("Cache-Control", "no-cache");
        // The last argument is called by the library when the stream is over, whether it went well
        // or not, and gives back the place counted above.
        res.set_chunked_content_provider(
            "text/event-stream",
            [this](std::size_t /*offset*/, httplib::DataSink& sink) {
                // The versions last sent on this connection. Any version but 0 is news to a new
                // one, so its first turn sends the present state and not just later changes.
                std::uint64_t listed = 0;
                std::uint64_t told = 0;
                auto wrote = std::chrono::steady_clock::now();
                const auto send = [&](const char* event, const std::string& data) {
                    // A blank line ends an event, so the data must itself hold no line break, as
                    // compact JSON does not.
                    const std::string text =
                        std::string("event: ") + event + "\ndata: " + data + "\n\n";
                    wrote = std::chrono::steady_clock::now();
                    return sink.is_writable() && sink.write(text.data(), text.size());
                };
                while (!stopping) {
                    const auto [version, list] = folder.listing();
                    if (version != listed && !send("studies", *list)) {
                        return false;
                    }
                    // Reached only if the event was sent or there was none to send.
                    listed = version;
                    const auto [seen, state] = runner.state();
                    if (seen != told && !send("study", state.dump())) {
                        return false;
                    }
                    told = seen;
                    if (std::chrono::steady_clock::now() - wrote >= Heartbeat) {
                        // A line that starts with a colon is a comment, which the browser's event
                        // reader ignores. The write also reveals a client that has gone: the
                        // stream then ends and its thread and place come free.
                        if (!sink.is_writable() || !sink.write(":\n\n", 3)) {
                            return false;
                        }
                        wrote = std::chrono::steady_clock::now();
                    }
                    // The pause that keeps the loop from spinning. The folder is looked at again
                    // only after it, on the next turn.
                    runner.waitPast(told, WatchInterval);
                }
                sink.done();
                return true;
            },
            [this](bool /*success*/) { --watchers; });
    });
}

Server::Server(ServerSettings settings) : state_(std::make_unique<State>(std::move(settings))) {
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    // A setting of 0 means one training per hardware thread.
    state_->mostRunning = state_->settings.trainings == 0 ? threads : state_->settings.trainings;
    // Threads for the trainings, those that wait for one, and the quick requests beside them.
    const std::size_t pool = state_->mostRunning * (1 + WaitingPerTraining) + MostWatchers + 8;
    // The library takes ownership of the pool and deletes it.
    state_->http.new_task_queue = [pool] { return new httplib::ThreadPool(pool); };
    // Answers go out at once: a small answer would otherwise wait for the client's delayed
    // acknowledgement.
    state_->http.set_tcp_nodelay(true);
    // These limits are in seconds. They bound how long an idle or stalled client can keep a pool
    // thread.
    state_->http.set_keep_alive_timeout(5);
    state_->http.set_read_timeout(10);
    state_->http.set_write_timeout(10);
    // SO_REUSEADDR, so that a restart finds its port free at once, but not the library's
    // SO_REUSEPORT, which would let a second server share the port and half the requests.
    state_->http.set_socket_options([this](int socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        state_->socket = socket;
    });
    state_->routes();
}

// Defined here because the unique_ptr can delete State only where it is a complete type.
Server::~Server() = default;

// 65,536 bytes more than the largest record, so that a record of full length fits in a body
// together with other members.
std::size_t Server::longestBody() {
    return play::LargestRecord + (std::size_t{64} << 10);
}

int Server::bind() {
    const ServerSettings& settings = state_->settings;
    if (settings.port == 0) {
        // Port 0 asks the system for any free port, and the one it chose is kept for the checks of
        // Host and for the address. A failure comes back as a negative number, which the test
        // below catches along with the other branch's -1.
        state_->port = state_->http.bind_to_any_port(settings.host);
    } else if (state_->http.bind_to_port(settings.host, settings.port)) {
        state_->port = settings.port;
    } else {
        state_->port = -1;
    }
    if (state_->port <= 0) {
        throw std::runtime_error("cannot listen on " + settings.host + " port " +
                                 std::to_string(settings.port));
    }
    // The library listens with a backlog of 5: a class's fifty browsers at once would see
    // connections dropped. Listening again sets a longer one.
    ::listen(state_->socket, SOMAXCONN);
    return state_->port;
}

// Blocks until stop is called. The runner is finished last, when requests are no longer served and
// none can start another study.
void Server::run() {
    state_->http.listen_after_bind();
    state_->runner.finish();
}

void Server::stop() {
    // Set before the wake, so that an event stream that wakes sees it and ends. The streams must
    // end for run to return, as the library waits for its pool's threads.
    state_->stopping = true;
    state_->runner.stop();
    state_->runner.wake();
    state_->http.stop();
}

ServerThread::ServerThread(ServerSettings settings) : server_(std::move(settings)) {
    // Bound on the caller's thread, so a port that cannot be had throws from this constructor
    // before any thread exists, and the port is known as soon as it returns.
    port_ = server_.bind();
    thread_ = std::thread([this] { server_.run(); });
}

ServerThread::~ServerThread() {
    // Must come before the join, which would otherwise wait for ever on a server still listening.
    server_.stop();
    thread_.join();
}

std::string Server::address() const {
    const std::string& host = state_->settings.host;
    const bool six = host.find(':') != std::string::npos;
    return "http://" + (six ? "[" + host + "]" : host) + ":" + std::to_string(state_->port) + "/";
}

}  // namespace ttt::web
