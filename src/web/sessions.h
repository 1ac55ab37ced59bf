#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "play/session.h"
#include "web/api.h"

namespace ttt::web {

// A session of play that the server keeps for a page: the learner it plays, which it may
// teach, and the session itself. One request at a time uses it.
struct KeptSession {
    std::mutex use;
    std::unique_ptr<Learner> learner;
    std::unique_ptr<play::Session> session;
    std::chrono::steady_clock::time_point lastUsed;
    std::size_t bytes = 0;  // what its learner takes, as estimated
};

// The sessions of play, in memory only: each is dropped after an idle time, and no more are
// kept than their bound of memory allows. A restart of the server loses them.
class Sessions {
public:
    static constexpr std::size_t MostSessions = 256;
    static constexpr std::size_t MostBytes = std::size_t{1} << 30;
    static constexpr std::chrono::minutes IdleTime{30};

    // What a learner of these settings takes in memory, about.
    static std::size_t bytesOf(const TrainingSettings& settings);

    // Keeps a new session and returns its name, or refuses it (503) when the bound is
    // reached.
    std::string keep(std::unique_ptr<KeptSession> session);
    // The session of a name. Throws Refusal (404) when it is not kept, or no longer.
    std::shared_ptr<KeptSession> find(const std::string& name);

private:
    void dropIdle(std::chrono::steady_clock::time_point now);

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<KeptSession>> kept_;
    std::size_t bytes_ = 0;
};

// A session's state as the page draws it: the board, whose turn, the tally in the
// terminal's words, the last finished game and what the learner plays.
Json sessionJson(const std::string& name, const KeptSession& kept);
// What a command's reply tells, each event with its message in the terminal's words.
Json replyJson(const play::Reply& reply, const play::SessionSettings& settings);

// What a new session is to be, read from a request's body and checked before any training:
// the learner of its second, blocks and settings, who opens ("you", "learner" or
// "alternate") and whether it learns ("true"); or the learner and games of a record
// ("record", as play --record writes it). Throws Refusal.
struct SessionPlan {
    play::RecordedLearner learner;
    play::Opener first = play::Opener::Alternate;
    std::vector<Game> games;
};
SessionPlan sessionPlan(const Params& body);

// The session of a plan: its learner trained (Cancelled when `progress` says so), and the
// record's games played again against it, checked as play --load checks them.
std::unique_ptr<KeptSession> newSession(SessionPlan plan, const Progress& progress);

}  // namespace ttt::web
