/*
 * Turns a request's fields into a session of play, keeps it in memory under a random name, and
 * writes its state and the replies to its commands as JSON. sessionPlan checks the body without
 * training; newSession trains the learner of that plan and plays a record's games again;
 * Sessions::keep stores the result for later calls of find. One mutex guards the map and its byte
 * count, and idle sessions are dropped only inside keep and find. The JSON functions take no lock,
 * so the session must not change while they read it.
 */
#include "web/sessions.h"

#include <array>
#include <cstdio>
#include <random>
#include <variant>

#include "cli/format.h"
#include "explain/learner_text.h"
#include "explain/notation.h"
#include "play/record.h"
#include "play/session_text.h"

namespace ttt::web {

namespace {

// A name that nobody guesses: 128 random bits in hexadecimal.
std::string newName() {
    // Both statics are shared by all threads; the lock keeps two of them from drawing on the one
    // random_device at once.
    static std::mutex mutex;
    static std::random_device device;
    const std::lock_guard lock(mutex);
    std::string name;
    // Four draws of 32 bits give eight digits each, 32 characters in all. The format keeps leading
    // zeros, so 0x1f becomes 0000001f, and the ninth char of part holds the closing NUL.
    for (int i = 0; i < 4; ++i) {
        std::array<char, 9> part{};
        std::snprintf(part.data(), part.size(), "%08x", static_cast<unsigned>(device()));
        name += part.data();
    }
    return name;
}

// Gives an empty array while no line is complete. The line holds cells as the board numbers them,
// so each goes through toTable before it is named.
Json cellsOfLine(const Board& board) {
    Json cells = Json::array();
    if (const std::optional<Line> line = completedLine(board)) {
        for (const int k : *line) {
            cells.push_back(cellName(toTable(BoardCell(k))));
        }
    }
    return cells;
}

// Serves the game in hand, the last finished one and a game just ended, so all three have the same
// keys; "end" is an empty string until the game is over.
Json gameJson(const Game& game) {
    Json moves = Json::array();
    for (const TableCell cell : game.moves()) {
        moves.push_back(cellName(cell));
    }
    return {{"board", explain::positionText(game.board())},
            {"personOpened", game.firstMover() == play::PersonsMark},
            {"moves", moves},
            {"line", cellsOfLine(game.board())},
            {"over", game.over()},
            {"abandoned", game.abandoned()},
            {"end", game.over() ? play::endText(game) : std::string()}};
}

// The match is exact: "You" is refused like any unknown word.
play::Opener openerNamed(const std::string& word) {
    if (word == "you") {
        return play::Opener::Person;
    }
    if (word == "learner") {
        return play::Opener::Learner;
    }
    if (word == "alternate") {
        return play::Opener::Alternate;
    }
    throw Refusal(400, "'first' must be you, learner or alternate, not " + cli::quoted(word),
                  "first");
}

}  // namespace

// At 8,000 attempts this is 2,097,152 + 3,440,000 = 5,537,152 bytes, so 193 such sessions fit in
// MostBytes and that bound is met before MostSessions.
std::size_t Sessions::bytesOf(const TrainingSettings& settings) {
    // The pool and the nine tables grow with the attempts: about 5 MB at the program's 8,000
    // and 44 MB at 100,000.
    return (std::size_t{2} << 20) + std::size_t{430} * static_cast<std::size_t>(settings.attempts);
}

std::string Sessions::keep(std::unique_ptr<KeptSession> session) {
    const std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Idle sessions go first, so that their room counts as free in the test below.
    dropIdle(now);
    // A session that brings the sum to exactly MostBytes is still kept. A refusal leaves the map
    // and the sum as they were.
    if (kept_.size() >= MostSessions || bytes_ + session->bytes > MostBytes) {
        throw Refusal(503, "the server keeps as many sessions of play as it can; try again later");
    }
    // A new KeptSession has the clock's epoch here; left so, the next dropIdle could take it for
    // long idle.
    session->lastUsed = now;
    // bytes_ is the sum over kept_, and dropIdle subtracts the same field later, so a session's
    // bytes must not change once it is kept.
    bytes_ += session->bytes;
    std::string name = newName();
    kept_.emplace(name, std::move(session));
    return name;
}

// The caller shares ownership, so a session dropped from the map meanwhile lives until that
// request lets it go. Only the map is locked here, not the session's own mutex.
std::shared_ptr<KeptSession> Sessions::find(const std::string& name) {
    const std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Done before the lookup, so a session past its idle time is not revived by the very request
    // that comes too late.
    dropIdle(now);
    const auto found = kept_.find(name);
    if (found == kept_.end()) {
        throw Refusal(404,
                      "this session of play is not kept: it was idle too long, or the server "
                      "was started again; start a new one",
                      "session");
    }
    found->second->lastUsed = now;
    return found->second;
}

// The caller must hold mutex_. No timer runs this, so an idle session keeps its memory until the
// next keep or find; one idle for exactly IdleTime stays.
void Sessions::dropIdle(std::chrono::steady_clock::time_point now) {
    for (auto at = kept_.begin(); at != kept_.end();) {
        if (now - at->second->lastUsed > IdleTime) {
            // Read before the erase, which may destroy the session.
            bytes_ -= at->second->bytes;
            at = kept_.erase(at);
        } else {
            ++at;
        }
    }
}

Json sessionJson(const std::string& name, const KeptSession& kept) {
    const play::Session& session = *kept.session;
    const play::Tally& tally = session.tally();
    const play::RecordedLearner learner = session.recordedLearner();
    Json json{{"session", name},
              {"heading", play::sessionHeading(session)},
              {"second", learner.second},
              {"blocks", learner.blocks},
              {"learning", learner.learning},
              {"settings",
               {{"opponent", opponentName(learner.settings.opponent)},
                {"attempts", learner.settings.attempts},
                {"interval", learner.settings.interval}}},
              {"game", gameJson(session.game())},
              {"number", session.gameNumber()},
              {"personToMove", session.personToMove()},
              {"full", session.full()},
              {"tally",
               {{"won", tally.won},
                {"drawn", tally.drawn},
                {"lost", tally.lost},
                {"abandoned", tally.abandoned},
                {"text", "You " + tally.text() + "."}}}};
    // The last game that ended with a line or a full board.
    const auto& games = session.games();
    // Searches from the newest game back and passes over abandoned ones; with no finished game the
    // key "lastFinished" is left out.
    for (auto at = games.rbegin(); at != games.rend(); ++at) {
        if (!at->abandoned()) {
            json["lastFinished"] = gameJson(*at);
            break;
        }
    }
    return json;
}

Json replyJson(const play::Reply& reply, const play::SessionSettings& settings) {
    Json events = Json::array();
    for (const play::Event& event : reply.events) {
        Json json{{"message", play::messageText(event, settings)}};
        std::visit(
            [&](const auto& e) {
                using E = std::decay_t<decltype(e)>;
                // The branches are chosen at compile time, so each may use members that only its
                // own event has. The last one takes whatever event is not named above it, so a new
                // kind of event needs its branch before that.
                if constexpr (std::is_same_v<E, play::GameBegun>) {
                    json["type"] = "begun";
                    json["number"] = e.number;
                    json["personOpens"] = e.personOpens;
                } else if constexpr (std::is_same_v<E, play::LearnerMoved>) {
                    json["type"] = "learnerMoved";
                    json["cell"] = cellName(e.move.choice.taken);
                } else if constexpr (std::is_same_v<E, play::GameEnded>) {
                    json["type"] = "ended";
                    json["number"] = e.number;
                    json["game"] = gameJson(e.game);
                    json["thrown"] = play::thrownText(e, settings);
                } else if constexpr (std::is_same_v<E, play::GameAbandoned>) {
                    json["type"] = "abandoned";
                } else if constexpr (std::is_same_v<E, play::RecordFull>) {
                    json["type"] = "full";
                } else if constexpr (std::is_same_v<E, play::CellTaken>) {
                    json["type"] = "taken";
                } else if constexpr (std::is_same_v<E, play::MovesTakenBack>) {
                    json["type"] = "undone";
                } else if constexpr (std::is_same_v<E, play::NothingTakenBack>) {
                    json["type"] = "nothingToUndo";
                } else if constexpr (std::is_same_v<E, play::Hint>) {
                    json["type"] = "hint";
                    Json cells = Json::array();
                    for (const explain::CellAdvice& advice : e.cells) {
                        cells.push_back({{"cell", cellName(advice.cell)},
                                         {"outcome", explain::outcomeWord(advice.outcome)}});
                    }
                    json["cells"] = cells;
                } else {
                    json["type"] = "why";
                    // Without a move to explain, the event has its message but no "board".
                    if (e.move) {
                        json["board"] = explain::positionText(e.move->position);
                    }
                }
            },
            event);
        events.push_back(json);
    }
    return {{"events", events}, {"turnBegins", reply.turnBegins}};
}

SessionPlan sessionPlan(const Params& body) {
    SessionPlan plan;
    const auto record = body.find("record");
    if (record != body.end()) {
        // Any field beside the record is refused rather than ignored, since the record already
        // fixes the learner and its settings.
        if (body.size() > 1) {
            throw Refusal(400, "a record names its learner: give it alone", "record");
        }
        // The size is tested before the parser sees the text.
        if (record->second.size() > play::LargestRecord) {
            throw Refusal(413, "the record is larger than any record", "record");
        }
        play::Record read;
        try {
            read = play::readRecord(record->second, "the record");
        } catch (const play::RecordFault& fault) {
            throw Refusal(400, fault.what(), "record");
        }
        // The opener keeps its default, Alternate, as a record's request has no "first".
        plan.learner = read.learner;
        plan.games = std::move(read.games);
        return plan;
    }
    const LearnerRequest request = learnerRequest(body, {"first", "learn"});
    const bool learning = trueOrFalse(request.value("learn"), "learn");
    const std::string* first = request.value("first");
    // A body without "first" means that the openers alternate.
    plan.first = first != nullptr ? openerNamed(*first) : play::Opener::Alternate;
    plan.learner = play::RecordedLearner{.second = request.key.second,
                                         .blocks = static_cast<std::int32_t>(request.key.blocks),
                                         .learning = learning,
                                         .settings = request.key.settings};
    return plan;
}

std::unique_ptr<KeptSession> newSession(SessionPlan plan, const Progress& progress) {
    auto kept = std::make_unique<KeptSession>();
    const play::SessionSettings settings{.second = plan.learner.second,
                                         .blocks = plan.learner.blocks,
                                         .training = plan.learner.settings,
                                         .first = plan.first,
                                         .learn = plan.learner.learning};
    // Training comes first because the replay and the session both need the finished learner.
    kept->learner = trainLearner(LearnerKey{.second = settings.second,
                                            .blocks = static_cast<std::uint32_t>(settings.blocks),
                                            .settings = settings.training},
                                 progress);
    // The games are replayed in the record's order on the one learner, with its learning on or off
    // as planned. The first that does not fit ends the work, and the message counts from 1: index
    // 0 is game 1.
    for (std::size_t g = 0; g < plan.games.size(); ++g) {
        if (const auto fault = play::replayGame(*kept->learner, plan.games[g], settings.learn)) {
            throw Refusal(400, "the record's game " + std::to_string(g + 1) + ": " + *fault,
                          "record");
        }
    }
    kept->bytes = Sessions::bytesOf(settings.training);
    // Made only after every game has passed the replay; the games are moved out, so the plan has
    // none afterwards.
    kept->session =
        std::make_unique<play::Session>(*kept->learner, settings, std::move(plan.games));
    return kept;
}

}  // namespace ttt::web
