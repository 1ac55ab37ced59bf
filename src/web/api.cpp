/*
 * Turns web requests into learner keys, and learners into the JSON that answers them. A body
 * becomes Params, learnerRequest checks these and has the command line's parser read the key,
 * trainLearner makes the learner, and the functions named after their JSON describe it. Bad input
 * leaves as a thrown Refusal, which carries a status, a message and often the field at fault; a
 * progress callback that returns false ends the work with Cancelled. Explaining a position encodes
 * boards in the learner's own pool, so the values there are shared state and the order of the
 * calls matters.
 */
#include "web/api.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <vector>

#include "cli/command_line.h"
#include "cli/format.h"
#include "driver/judging.h"
#include "driver/training.h"
#include "explain/evaluation_text.h"
#include "explain/evidence.h"
#include "explain/evidence_text.h"
#include "explain/learner_options.h"
#include "explain/learner_text.h"
#include "explain/narration.h"
#include "explain/notation.h"
#include "explain/records.h"
#include "explain/shading.h"
#include "explain/timeline.h"
#include "study/csv.h"

namespace ttt::web {

namespace {

// The names that every request about a learner takes.
constexpr std::array<std::string_view, 5> LearnerNames{"second", "blocks", "opponent", "attempts",
                                                       "interval"};

// learnerRequest rebuilds arguments from a request and parses them here, so a learner's values are
// checked by the command line's rules and not by a second set of them.
const cli::CommandLine<LearnerKey> LearnerLine{
    "serve",
    explain::withSettings<LearnerKey>(
        {explain::learnersSecond<LearnerKey>(), explain::learnersBlocks<LearnerKey>()}, {})};

// The field that a command line's message is about: its first quoted name, "'--blocks'"
// or "'SECOND'", without the dashes.
std::string fieldOfMessage(const std::string& message) {
    const std::size_t open = message.find('\'');
    const std::size_t close = open == std::string::npos ? open : message.find('\'', open + 1);
    // Without a pair of quotes the message may still speak of SECOND; failing that the field is
    // empty, and Refusal::json then leaves it out.
    if (close == std::string::npos) {
        return message.find("SECOND") != std::string::npos ? "second" : "";
    }
    std::string name = message.substr(open + 1, close - open - 1);
    if (name == "SECOND") {
        return "second";
    }
    return name.starts_with("--") ? name.substr(2) : name;
}

// The list starts as an array, so that no cells give [] and not null.
Json cellsJson(std::span<const TableCell> cells) {
    Json list = Json::array();
    for (const TableCell cell : cells) {
        list.push_back(cellName(cell));
    }
    return list;
}

// The answers about a learner start from these fields and add their own, so each one names the
// learner it describes. The settings are nested here, while a request gives them side by side with
// `second` and `blocks`.
Json keyJson(const LearnerKey& key) {
    return {
        {"second", key.second}, {"blocks", key.blocks}, {"settings", settingsJson(key.settings)}};
}

// A position of the request, checked as explain checks --board.
Board positionOf(const std::string& text) {
    const std::optional<Board> board = explain::parsePosition(text);
    if (!board) {
        throw Refusal(400,
                      "'board' must be three rows of . C A split by /, not " + cli::quoted(text),
                      "board");
    }
    // Text that reads as a board may still be a position that is not faced. The reason returned is
    // worded to follow the quoted board, so it completes the sentence.
    if (const auto why = explain::whyNotFaced(*board)) {
        throw Refusal(400, "board " + cli::quoted(text) + " " + *why, "board");
    }
    return *board;
}

// The cell of the request, an empty cell of `board`.
TableCell cellOf(const Board& board, const std::string& text) {
    const std::optional<TableCell> cell = explain::parseCell(text);
    // An unreadable cell and an occupied one share one refusal; the test for no cell must come
    // first, as the mark is looked up through it.
    if (!cell || markAt(board, *cell) != MarkEmpty) {
        throw Refusal(
            400, "'cell' must name an empty cell of the board, as b2, not " + cli::quoted(text),
            "cell");
    }
    return *cell;
}

// A piece of evidence, and on how many of the positions it can face its subject holds.
Json evidenceJson(const explain::Evidence& evidence, const explain::SubjectsOnBoards& subjects) {
    // Each set bit in the subject's truth words is one position on which it holds, so the count is
    // the sum over the words: 0b1011 and 0b1 give 3 + 1 = 4. It is sent beside FacedPositions, the
    // number it is to be read against.
    std::size_t holdsOn = 0;
    for (const std::uint64_t word : subjects.truthOf(evidence.record.subject)) {
        holdsOn += static_cast<std::size_t>(std::popcount(word));
    }
    return {{"cell", cellName(evidence.cell)},
            {"best", evidence.best},
            {"subject", evidence.record.subject},
            {"holds", evidence.record.value},
            {"holdsOn", holdsOn},
            {"facedPositions", explain::FacedPositions},
            {"mean", evidence.record.mean},
            {"games", evidence.record.games},
            {"notLost", evidence.record.notLost},
            {"reason", explain::reasonWords(evidence.reason)},
            {"text", explain::evidenceText(evidence)}};
}

// Tells `progress` of every thousand attempts at a subject and of each closed test block,
// and stops the run once it says to.
class TrainingProgress final : public RunObserver {
public:
    // The thousands are rounded up, so that a last, partial thousand counts as a step: 8000
    // attempts give 8, 8001 give 9 and a single attempt gives 1. The callback is held by reference
    // and must outlive this observer.
    TrainingProgress(const Progress& progress, const TrainingSettings& settings,
                     std::int32_t blocks)
        : progress_(progress), thousands_((settings.attempts + 999) / 1000), blocks_(blocks) {}
    void generationProgressed() override {
        // The count is raised after it is told, because a mark comes before its thousand attempts:
        // with 8000 attempts the reports run from 0 to 7 of 8. A block is told once it is closed,
        // so blockClosed raises its count first.
        tell(thousandsDone_++, thousands_, "thousand attempts at a subject");
    }
    // Opens the second stage at 0 of the blocks, so that a caller sees the change of unit before
    // the first block is closed.
    void poolGenerated(std::size_t /*subjects*/) override { tell(0, blocks_, "test blocks"); }
    void blockClosed(const BlockReport& /*report*/) override {
        tell(++blocksDone_, blocks_, "test blocks");
    }

private:
    // An empty callback hears nothing and never stops the run. Otherwise a false answer throws
    // from inside the run, and the exception unwinds through the training, so trainLearner returns
    // no half-trained learner.
    void tell(std::int64_t done, std::int64_t of, const char* what) const {
        if (progress_ && !progress_(done, of, what)) {
            throw Cancelled{};
        }
    }
    const Progress& progress_;
    std::int64_t thousands_;
    std::int64_t blocks_;
    std::int64_t thousandsDone_ = 0;
    std::int64_t blocksDone_ = 0;
};

// A run's events as the program's screen shows them, each as a JSON object.
class RunEvents final : public RunObserver {
public:
    // Grows in the order in which the run calls the methods below; runEventsJson takes it when the
    // run is over.
    Json events = Json::array();

    void generationProgressed() override { events.push_back({{"type", "thousand"}}); }
    void poolGenerated(std::size_t subjects) override {
        events.push_back({{"type", "pool"}, {"subjects", subjects}});
    }
    void cycleBegun(std::int32_t cycle) override {
        events.push_back({{"type", "cycle"}, {"cycle", cycle}});
    }
    void boardDrawn(const Board& board) override {
        events.push_back({{"type", "board"}, {"board", explain::positionText(board)}});
    }
    void blockClosed(const BlockReport& report) override {
        events.push_back({{"type", "block"},
                          {"blockLosses", report.blockLosses},
                          {"totalLosses", report.totalLosses},
                          {"totalGames", report.totalGames},
                          {"percentNotLost", report.percentNotLost},
                          {"cycles", report.cycles}});
    }
    void runFinished() override { events.push_back({{"type", "finished"}}); }
};

}  // namespace

Json settingsJson(const TrainingSettings& settings) {
    return {{"opponent", opponentName(settings.opponent)},
            {"attempts", settings.attempts},
            {"interval", settings.interval}};
}

// The field is a member only when there is one, so a refusal of the whole body has just a status
// and a message, while one about `blocks` also has "field": "blocks".
Json Refusal::json() const {
    Json error{{"status", status_}, {"message", what()}};
    if (!field_.empty()) {
        error["field"] = field_;
    }
    return {{"error", error}};
}

// Null means that the request did not give the name, which differs from an empty value. The
// pointer leads into `extra`, so it must not be used after the request is gone.
const std::string* LearnerRequest::value(const std::string& name) const {
    const auto found = extra.find(name);
    return found == extra.end() ? nullptr : &found->second;
}

Refusal usageRefusal(const cli::UsageError& error) {
    // The command line's words, without the program's name before them.
    std::string message = error.what();
    const std::string named = cli::programName(error.command()) + ": ";
    // A message without the prefix is kept whole. The field is then looked for in the same text
    // that the caller will see.
    if (message.starts_with(named)) {
        message.erase(0, named.size());
    }
    return Refusal(400, message, fieldOfMessage(message));
}

void checkNames(const Params& params, std::span<const std::string_view> names,
                std::string_view repeated) {
    // Equal names stand together in the ordered params, so the step to upper_bound visits each
    // distinct name once: blocks, blocks, second is visited as blocks, then second. The repeats
    // are found by count, not by the walk.
    for (auto at = params.begin(); at != params.end(); at = params.upper_bound(at->first)) {
        const std::string& name = at->first;
        // Only the name `repeated` may occur more than once, and it gets no other exemption: it
        // must still be among `names`.
        if (name != repeated && params.count(name) > 1) {
            throw Refusal(400, "'" + cli::printable(name) + "' is given more than once", name);
        }
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            throw Refusal(400, "unknown name '" + cli::printable(name) + "'", name);
        }
    }
}

// A missing value counts as false, but one that is given must be exactly one of the two words: an
// empty text, 1 or True is refused.
bool trueOrFalse(const std::string* value, const std::string& name) {
    if (value != nullptr && *value != "true" && *value != "false") {
        throw Refusal(400, "'" + name + "' must be true or false, not " + cli::quoted(*value),
                      name);
    }
    return value != nullptr && *value == "true";
}

LearnerRequest learnerRequest(const Params& params, const std::vector<std::string>& extra) {
    std::vector<std::string_view> names(LearnerNames.begin(), LearnerNames.end());
    names.insert(names.end(), extra.begin(), extra.end());
    // The names are checked before any argument is made from them, so a name outside the two lists
    // cannot reach the parser as an option.
    checkNames(params, names);
    LearnerRequest request;
    std::vector<std::string> args;
    std::optional<std::string> second;
    for (const auto& [name, value] : params) {
        const bool others = std::find(extra.begin(), extra.end(), name) != extra.end();
        if (others) {
            request.extra[name] = value;
        } else if (name == "second") {
            second = value;
        } else {
            // Name and value are joined in one argument, blocks and 3 giving --blocks=3, so a
            // value that itself begins with dashes stays a value.
            args.push_back("--" + name + "=" + value);
        }
    }
    if (!second) {
        throw Refusal(400, "the learner's start second 'second' is missing", "second");
    }
    // The start second is set aside in the loop and put last, behind the mark that ends the
    // options, so that text with a leading dash is not read as an option.
    args.emplace_back("--");
    args.push_back(*second);
    // The views point into the strings of `args`, so they are made after the last push_back; a
    // later one could move the strings and leave the views dangling.
    const std::vector<std::string_view> views(args.begin(), args.end());
    try {
        request.key = LearnerLine.parse(views).value();
    } catch (const cli::UsageError& error) {
        throw usageRefusal(error);
    }
    return request;
}

// Brings a JSON body into the text form that checkNames and learnerRequest work on. The number
// 8000 and the string "8000" become the same value, and a boolean becomes the word that
// trueOrFalse reads. Null, arrays, objects and numbers with a fraction are refused, 8.0 among
// them.
Params paramsOfBody(const Json& body) {
    if (!body.is_object()) {
        throw Refusal(400, "the body must be a JSON object");
    }
    Params params;
    for (const auto& [name, value] : body.items()) {
        if (value.is_string()) {
            params.emplace(name, value.get<std::string>());
        } else if (value.is_number_unsigned() || value.is_number_integer()) {
            params.emplace(name, value.dump());
        } else if (value.is_boolean()) {
            params.emplace(name, value.get<bool>() ? "true" : "false");
        } else {
            throw Refusal(400, "'" + cli::printable(name) + "' must be a string or a whole number",
                          name);
        }
    }
    return params;
}

std::unique_ptr<Learner> trainLearner(const LearnerKey& key, const Progress& progress) {
    const auto blocks = static_cast<std::int32_t>(key.blocks);
    TrainingProgress watcher(progress, key.settings, blocks);
    auto learner = std::make_unique<Learner>(frozenClock(key.second), &watcher, key.settings);
    trainUntilFinished(*learner, blocks);
    // The learner outlives this call but the watcher does not: left in place, the pointer would
    // dangle and the next report would go through it.
    learner->observer = nullptr;
    return learner;
}

Json learnerJson(const LearnerKey& key, Learner& learner) {
    Json json = keyJson(key);
    json["heading"] =
        explain::learnerHeading(key.second, static_cast<std::int32_t>(key.blocks), learner);
    json["subjects"] = learner.pool.size();
    // With no test games there is no percentage to take and 0 is sent; `testGames` beside it tells
    // this from a real 0.
    json["percentNotLost"] = learner.totalTestGames > 0
                                 ? percentNotLost(learner.totalLosses, learner.totalTestGames)
                                 : 0;
    json["testGames"] = learner.totalTestGames;
    json["legend"] = explain::legendText();
    return json;
}

// Makes the same checks of board and cell as explainJson but needs no learner, so a caller can
// refuse a request before it trains one. Only the exceptions matter here; the cell found is
// dropped.
void checkExplained(const std::string* board, const std::string* cell) {
    if (board == nullptr) {
        throw Refusal(400, "'board' is missing: the position to explain, as .../.C./...", "board");
    }
    const Board position = positionOf(*board);
    if (cell != nullptr) {
        cellOf(position, *cell);
    }
}

Json explainJson(const LearnerKey& key, Learner& learner, const std::string& boardText,
                 const std::string* cellWanted) {
    const Board board = positionOf(boardText);
    const explain::Choice choice = explain::choiceOn(board, learner.pool, learner.cellTables);
    // The decision is worked out right after choiceOn, while the pool's values are still those of
    // this board.
    const explain::Decision decision =
        explain::decisionOf(choice, learner.cellTables, learner.pool);
    const explain::SubjectsOnBoards subjects(learner.pool);
    // The shades are scaled to this board's own lowest and highest score, so a fill compares cells
    // of one position and not of two.
    const auto [lowest, highest] = choice.scoreRange();
    Json cells = Json::array();
    for (const explain::CellView& view : choice.cells) {
        const explain::Shade& shade = explain::shadeOf(view.score, lowest, highest);
        cells.push_back({{"cell", cellName(view.cell)},
                         {"score", view.score},
                         {"scoreText", explain::scoreText(view.score)},
                         {"outcome", explain::outcomeWord(view.outcome)},
                         {"fill", shade.fill},
                         {"lightText", shade.lightText}});
    }
    Json json = keyJson(key);
    json["board"] = explain::positionText(board);
    json["cells"] = cells;
    json["taken"] = cellName(choice.taken);
    // Null when the decision has no runner-up, so the member is present in either case.
    json["runnerUp"] = decision.runnerUp ? Json(cellName(decision.runnerUp->cell)) : Json();
    json["decision"] = explain::decisionText(decision);
    Json deciding = Json::array();
    for (const explain::Evidence& evidence : explain::decidingEvidence(decision, board, subjects)) {
        deciding.push_back(evidenceJson(evidence, subjects));
    }
    json["deciding"] = deciding;
    json["page"] = explain::positionPage(learner, subjects, board, false);
    if (cellWanted != nullptr) {
        // cellOf throws when there is no usable cell, so this optional is never empty and may be
        // dereferenced freely below.
        const std::optional<TableCell> cell = cellOf(board, *cellWanted);
        // The page of the same position encoded other positions: encode this one again.
        explain::choiceOn(board, learner.pool, learner.cellTables);
        const CellTable& table = *learner.cellTables[static_cast<std::size_t>(cell->index)];
        constexpr std::size_t Shown = 3;
        Json best = Json::array();
        Json worst = Json::array();
        // The records are read together with the pool, so the `holds` of each is its subject's
        // value on the board encoded last; this is why the encoding above must come first. The
        // lowest records below rely on it too.
        for (const explain::RecordRead& record :
             explain::highestRecords(table, learner.pool, Shown)) {
            best.push_back(evidenceJson({.cell = *cell,
                                         .best = true,
                                         .record = record,
                                         .reason = subjects.reasonOn(record.subject, board)},
                                        subjects));
        }
        for (const explain::RecordRead& record :
             explain::lowestRecords(table, learner.pool, Shown)) {
            worst.push_back(evidenceJson({.cell = *cell,
                                          .best = false,
                                          .record = record,
                                          .reason = subjects.reasonOn(record.subject, board)},
                                         subjects));
        }
        json["cell"] = {{"cell", cellName(*cell)}, {"best", best}, {"worst", worst}};
    }
    return json;
}

Json subjectJson(const LearnerKey& key, Learner& learner, const std::string& subjectText) {
    // The limit is the last index, so a pool of 1000 subjects takes 0 to 999. The subtraction is
    // unsigned and relies on a pool that is not empty, which the base subjects at its start
    // provide.
    const std::optional<std::uint64_t> subject =
        cli::readWholeNumber(subjectText, learner.pool.size() - 1);
    if (!subject) {
        throw Refusal(400,
                      "'subject' must be a subject of the pool, 0 to " +
                          std::to_string(learner.pool.size() - 1) + ", not " +
                          cli::quoted(subjectText),
                      "subject");
    }
    // The narrowing loses nothing: the number is below the pool's size, which MostSubjects bounds.
    const auto index = static_cast<PoolIndex>(*subject);
    const explain::SubjectsOnBoards subjects(learner.pool);
    const explain::Meaning meaning = subjects.meaningOf(index);
    Json examples = Json::array();
    for (const Board& board : subjects.examplesOf(index, 6)) {
        examples.push_back(explain::positionText(board));
    }
    Json json = keyJson(key);
    json["subject"] = index;
    json["exact"] = meaning.exact();
    json["notation"] = explain::meaningNotation(meaning);
    json["holds"] = meaning.holds;
    json["examples"] = examples;
    json["text"] = explain::subjectExplained(learner, index, std::nullopt);
    return json;
}

Json evaluationJson(const LearnerKey& key, const Learner& learner) {
    // The learner is judged once, and the text, the CSV, the figures and the lists are all drawn
    // from this one evaluation, so they cannot disagree about the learner.
    const Evaluation evaluation = LearnerJudge(learner).evaluate();
    const auto blocks = static_cast<std::int32_t>(key.blocks);
    const Quality quality = qualityOf(evaluation);
    const std::string csv = study::judgedLearnerCsv(
        key.second, static_cast<std::uint32_t>(learner.pool.size()), blocks, key.settings, quality);
    Json json = keyJson(key);
    json["text"] = explain::evaluationText(key.second, evaluation);
    json["csv"] = csv;
    // The three random figures are kept in tenths: 987 is sent as 98.7. The divisor is a
    // floating-point number so that the last digit is not cut off.
    json["figures"] = {{"reached", quality.reached},
                       {"missedWins", quality.missedWins},
                       {"thrownDraws", quality.thrownDraws},
                       {"randomWin", quality.randomWin / 10.0},
                       {"randomDraw", quality.randomDraw / 10.0},
                       {"randomLoss", quality.randomLoss / 10.0},
                       {"beatenIn", quality.beatenIn}};
    // Null when the evaluation holds no such game; otherwise the moves are listed in the order of
    // the game that is kept.
    const auto beating = [](const std::optional<Beating>& beaten) {
        return beaten ? Json{{"opponentMoves", beaten->opponentMoves},
                             {"moves", cellsJson(beaten->game)}}
                      : Json();
    };
    json["beatenWhenOpening"] = beating(evaluation.beatenWhenOpening);
    json["beatenWhenOpponentOpens"] = beating(evaluation.beatenWhenOpponentOpens);
    const auto mistakes = [](const std::vector<Mistake>& list) {
        Json positions = Json::array();
        for (const Mistake& mistake : list) {
            positions.push_back({{"board", explain::positionText(mistake.position)},
                                 {"taken", cellName(mistake.taken)},
                                 {"better", cellsJson(mistake.better)}});
        }
        return positions;
    };
    // These lists hold the positions themselves, each with the cell taken and the better ones,
    // while the members of the same names in `figures` come from the quality. A learner without
    // such mistakes gets empty arrays.
    json["missedWins"] = mistakes(evaluation.missedWins);
    json["thrownDraws"] = mistakes(evaluation.thrownDraws);
    return json;
}

// Takes a key and no learner, as timelineOf is given the second, the blocks and the settings and
// yields the rows itself.
Json timelineJson(const LearnerKey& key, const Progress& progress) {
    const auto blocks = static_cast<std::int32_t>(key.blocks);
    const explain::Timeline timeline =
        explain::timelineOf(key.second, blocks, 1, key.settings, [&](std::int32_t done) {
            // An empty `progress` is not called and lets the work go on; otherwise its answer
            // decides whether the next block is done.
            return !progress || progress(done, blocks, "test blocks judged");
        });
    // A full timeline has a row for each block, so a shorter one was stopped by the callback: 3
    // rows for 5 blocks end in Cancelled and are not sent as if they were the whole.
    if (timeline.rows.size() < key.blocks) {
        throw Cancelled{};
    }
    Json rows = Json::array();
    for (const explain::TimelineRow& row : timeline.rows) {
        rows.push_back({{"percentNotLost", row.report.percentNotLost},
                        {"blockLosses", row.report.blockLosses},
                        {"randomWin", row.quality.randomWin / 10.0},
                        {"beatenIn", row.quality.beatenIn},
                        {"missedWins", row.quality.missedWins},
                        {"thrownDraws", row.quality.thrownDraws},
                        {"answer", cellName(row.answer)},
                        {"opening", cellName(row.opening)}});
    }
    Json json = keyJson(key);
    json["rows"] = rows;
    // The pointer to a member chooses the column, so one function finds the row for both the
    // answer and the opening.
    json["answerKeptFrom"] = explain::keptFrom(timeline.rows, &explain::TimelineRow::answer);
    json["openingKeptFrom"] = explain::keptFrom(timeline.rows, &explain::TimelineRow::opening);
    json["text"] = explain::timelineText(timeline.rows);
    return json;
}

Json runEventsJson(const LearnerKey& key) {
    // Declared before the learner, which holds its address, so that it is destroyed after it.
    RunEvents events;
    Learner learner(frozenClock(key.second), &events, key.settings);
    // The run's length is the fixed RunTestBlocks; of the key, only the second and the settings
    // shape the events.
    trainUntilFinished(learner, RunTestBlocks);
    Json json = keyJson(key);
    // The run is over and adds no more events, so the array can be moved out instead of copied.
    json["events"] = std::move(events.events);
    return json;
}

}  // namespace ttt::web
