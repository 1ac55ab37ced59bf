#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "driver/learner.h"
#include "driver/program.h"

namespace ttt::web {

using Json = nlohmann::json;
// A request's query, each name with its values, as the server reads it.
using Params = std::multimap<std::string, std::string>;

// A request refused: its status (a 4xx, or 503 when the server is too busy), a message for a
// person and, where one value of the request is at fault, the name of its field.
class Refusal : public std::runtime_error {
public:
    Refusal(int status, const std::string& message, std::string field = {})
        : std::runtime_error(message), status_(status), field_(std::move(field)) {}
    int status() const { return status_; }
    const std::string& field() const { return field_; }
    Json json() const;

private:
    int status_;
    std::string field_;
};

// The learner that a request names: as the command line names it, by its start second, its
// test blocks and its training settings, under the option names without their dashes
// (second, blocks, opponent, attempts, interval).
struct LearnerKey {
    std::uint32_t second = 0;
    std::uint32_t blocks = RunTestBlocks;
    TrainingSettings settings;
    bool operator==(const LearnerKey&) const = default;
};

// A request's values, read as the command line reads them: the learner's, and those of
// `extra`, the other names that the request takes (each once). A name that is not the
// request's, a value given twice or a value that the command line would refuse is refused
// (400) in the command line's words, naming its field. A JSON body's members are read the
// same way, as text.
struct LearnerRequest {
    LearnerKey key;
    std::map<std::string, std::string> extra;
    const std::string* value(const std::string& name) const;
};
LearnerRequest learnerRequest(const Params& params, const std::vector<std::string>& extra = {});
// Refuses (400) a name of the request that is not among `names`, and a name given more than
// once, but for `repeated`, which may be.
void checkNames(const Params& params, std::span<const std::string_view> names,
                std::string_view repeated = {});
// A value that is a word, true or false, or none for false. Refuses (400) any other word,
// naming the field `name`.
bool trueOrFalse(const std::string* value, const std::string& name);
// A command line's refusal as the server's (400): its words without the program's name,
// naming the field of the first option it quotes.
Refusal usageRefusal(const cli::UsageError& error);
Params paramsOfBody(const Json& body);

// Told of a piece of long work as it goes: how much of it is done, of how much, and what
// it is. Returns false when whoever asked has gone: the work then stops (Cancelled).
using Progress = std::function<bool(std::int64_t done, std::int64_t of, const char* what)>;
struct Cancelled {};

// A trained learner that requests share: one at a time, as reading it encodes positions
// into its pool.
struct SharedLearner {
    LearnerKey key;
    std::unique_ptr<Learner> learner;
    std::mutex use;
};

// Trains the learner of `key`, as tictactoe-learner does, telling `progress` of every test
// block. Throws Cancelled.
std::unique_ptr<Learner> trainLearner(const LearnerKey& key, const Progress& progress);

// Training settings as the pages name them: the opponent's word, the attempts and the
// interval.
Json settingsJson(const TrainingSettings& settings);

// What the pages ask of a trained learner, as JSON; each says what the terminal's command
// of the same name prints, from the same code.
Json learnerJson(const LearnerKey& key, Learner& learner);
// Refuses (400) a position that explain --board would refuse, or none, and a cell that
// does not name an empty cell of it.
void checkExplained(const std::string* board, const std::string* cell);
// explain --board: the score of every empty cell, its outcome under perfect play and its
// shade, the cell taken and the runner-up, and the evidence that decides between them, in
// words; with `cell`, that cell's best and worst evidence.
Json explainJson(const LearnerKey& key, Learner& learner, const std::string& board,
                 const std::string* cell);
// explain --subject: what the subject means, where it holds and a few such positions.
Json subjectJson(const LearnerKey& key, Learner& learner, const std::string& subject);
// evaluate: the text, the figures of evaluate --csv, the games that beat it and the
// positions where it errs.
Json evaluationJson(const LearnerKey& key, const Learner& learner);
// explain --timeline: a row per test block. Throws Cancelled.
Json timelineJson(const LearnerKey& key, const Progress& progress);
// replay: the run's events in order, as the program's screen shows them.
Json runEventsJson(const LearnerKey& key);

}  // namespace ttt::web
