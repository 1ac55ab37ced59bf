/*
 * Writes games of play as text and reads such text back, refusing whatever does not fit. Writing
 * puts the learner on the first line and one game on each line after it. Reading parses that first
 * line strictly, then plays each game's moves on a fresh Game, so that the ending a line claims is
 * checked against the board. Both directions share the heading and the ending words, and a fault
 * carries the name and the line number.
 */
#include "play/record.h"

#include <algorithm>
#include <array>
#include <optional>

#include "cli/format.h"
#include "driver/program.h"
#include "explain/notation.h"

namespace ttt::play {

namespace {

constexpr std::string_view Heading = "tictactoe-lab play record: ";

// How a game ended for the person, who plays C: in the order of these words.
enum class End { Won, Drew, Lost, Abandoned };
// Writing indexes this by End and reading turns a found position back into an End, so the words
// and the enumerators must keep the same order.
constexpr std::array<std::string_view, 4> EndWords{"won", "drew", "lost", "abandoned"};

// Abandonment is asked first, as it is not a result of the board. Any result that is neither
// side's win comes out as Drew, so the answer alone does not prove that the game is over.
End endOf(const Game& game) {
    if (game.abandoned()) {
        return End::Abandoned;
    }
    switch (game.result()) {
        case ResultTeacherWins:
            return End::Won;
        case ResultLearnerWins:
            return End::Lost;
        default:
            return End::Drew;
    }
}

// Runs of spaces and spaces at either end give no empty words. The views point into the text of
// `line`, which must outlive them.
std::vector<std::string_view> wordsOf(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = line.find(' ', at);
        const std::size_t stop = end == std::string_view::npos ? line.size() : end;
        if (stop > at) {
            words.push_back(line.substr(at, stop - at));
        }
        at = stop + 1;
    }
    return words;
}

// The learner that a record's first line names after its heading: "second S, blocks B",
// the settings of settingsText in their order, and "learning" or "not learning".
std::optional<RecordedLearner> learnerNamed(std::string_view rest) {
    // Splits at a comma and a space: "second 5, blocks 10, learning" gives three parts. Even an
    // empty text gives one part, so parts.back() below is valid.
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t comma = rest.find(", ", at);
        parts.push_back(rest.substr(at, comma == std::string_view::npos ? rest.npos : comma - at));
        if (comma == std::string_view::npos) {
            break;
        }
        at = comma + 2;
    }
    // What follows `word` and a space in the part at `at`, if the part is that.
    const auto valueOf = [&](std::size_t at,
                             std::string_view word) -> std::optional<std::string_view> {
        // starts_with comes first because it proves the part to be at least as long as the word;
        // on a shorter part substr could throw. The space keeps a longer word with the same
        // beginning from matching.
        if (at >= parts.size() || !parts[at].starts_with(word) ||
            parts[at].substr(word.size(), 1) != " ") {
            return std::nullopt;
        }
        return parts[at].substr(word.size() + 1);
    };
    const auto numberAfter = [&](std::size_t at, std::string_view word, std::uint64_t max) {
        const auto value = valueOf(at, word);
        return value ? cli::readWholeNumber(*value, max) : std::nullopt;
    };
    const auto second = numberAfter(0, "second", LastSecond);
    const auto blocks = numberAfter(1, "blocks", MostBlocks);
    const std::string_view last = parts.back();
    if (!second || !blocks || *blocks < 1 || (last != "learning" && last != "not learning")) {
        return std::nullopt;
    }
    RecordedLearner learner{.second = static_cast<std::uint32_t>(*second),
                            .blocks = static_cast<std::int32_t>(*blocks),
                            .learning = last == "learning",
                            .settings = {}};
    // The settings that stand, each at most once, in the table's order.
    std::size_t at = 2;
    for (const Setting& setting : TrainingSettingsTable) {
        // A setting that is not the one at `at` is passed over, and `at` moves on only when one is
        // read. A name that is unknown, repeated or out of order is therefore left unread.
        const std::optional<std::string_view> text = valueOf(at, setting.name);
        if (!text) {
            continue;
        }
        std::optional<std::int32_t> value;
        if (setting.takesWords()) {
            value = setting.valueOfWord(*text, NameSource::File);
        } else if (const auto number = cli::readWholeNumber(*text, setting.max);
                   number && *number >= static_cast<std::uint64_t>(setting.min)) {
            value = static_cast<std::int32_t>(*number);
        }
        if (!value) {
            return std::nullopt;
        }
        setting.field(learner.settings) = *value;
        ++at;
    }
    // Just the learning part may be left. For "second 5, blocks 10, learning" `at` is still 2, and
    // 2 + 1 equals the three parts; one unread part before the last makes four, and the line is
    // refused.
    if (at + 1 != parts.size()) {
        return std::nullopt;
    }
    return learner;
}

}  // namespace

const std::size_t LargestRecord = [] {
    // The longest first line names every setting at its longest, the longest game line a
    // learner's opening and nine moves, abandoned.
    const RecordedLearner longest{
        .second = static_cast<std::uint32_t>(LastSecond),
        .blocks = static_cast<std::int32_t>(MostBlocks),
        .learning = false,
        .settings = {
            .opponent = {.randomPercent = 99}, .attempts = MostAttempts, .interval = MostInterval}};
    // "learner" takes 7 characters, nine moves 9 * 3 = 27 and the ending with its newline 11, so a
    // line has at most 45 and 100,000 of them 4,500,000.
    const std::size_t gameLine = std::string_view("learner").size() +
                                 CellCount * std::string_view(" a1").size() +
                                 std::string_view(" abandoned\n").size();
    return recordText(longest, {}).size() + MostRecordedGames * gameLine;
}();

std::string recordText(const RecordedLearner& learner, const std::vector<Game>& games) {
    const std::string settings = settingsText(learner.settings);
    // Empty settings leave out their comma too, or the reader would find an empty part and refuse
    // the line.
    std::string text = std::string(Heading) +
                       cli::format("second %u, blocks %d, ", learner.second, learner.blocks) +
                       (settings.empty() ? "" : settings + ", ") +
                       (learner.learning ? "learning\n" : "not learning\n");
    for (const Game& game : games) {
        text += game.firstMover() == MarkTeacher ? "you" : "learner";
        for (const TableCell cell : game.moves()) {
            text += " " + cellName(cell);
        }
        text += " " + std::string(EndWords[static_cast<std::size_t>(endOf(game))]) + "\n";
    }
    return text;
}

Record readRecord(std::string_view text, std::string_view name) {
    std::size_t number = 0;
    const auto fault = [&](const std::string& what) {
        return RecordFault(std::string(name) + ":" + std::to_string(number) + ": " + what);
    };
    Record record;
    for (std::size_t at = 0; at < text.size() || number == 0;) {
        // Without a further newline find gives npos, the largest size, and min then ends the line
        // at the end of the text.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);  // a line end of CRLF
        }
        at = end + 1;
        ++number;
        if (number == 1) {
            if (!line.starts_with(Heading)) {
                throw fault("not a record of play: its first line begins '" + std::string(Heading) +
                            "'");
            }
            const std::optional<RecordedLearner> learner =
                learnerNamed(line.substr(Heading.size()));
            if (!learner) {
                throw fault(
                    "the learner is named as 'second S, blocks B, learning' or '... not "
                    "learning', with any settings not the program's before the last");
            }
            record.learner = *learner;
            continue;
        }
        const std::vector<std::string_view> words = wordsOf(line);
        // Blank lines are skipped after they were counted, so the line numbers in faults stay
        // those of the text.
        if (words.empty()) {
            continue;
        }
        if (record.games.size() == MostRecordedGames) {
            throw fault(cli::format("a record holds %zu games at most", MostRecordedGames));
        }
        if (words.size() < 2 || (words.front() != "you" && words.front() != "learner")) {
            throw fault(
                "a game begins with who opened, 'you' or 'learner', and ends with how "
                "it ended");
        }
        const auto endWord = std::find(EndWords.begin(), EndWords.end(), words.back());
        if (endWord == EndWords.end()) {
            throw fault("a game ends with won, drew, lost or abandoned, not '" +
                        cli::printable(words.back()) + "'");
        }
        const auto ended = static_cast<End>(endWord - EndWords.begin());
        Game game(words.front() == "you" ? MarkTeacher : MarkLearner);
        // The first word is the opener and the last the ending, so w is also the move's number
        // counted from 1. "you abandoned" has no moves and passes.
        for (std::size_t w = 1; w + 1 < words.size(); ++w) {
            const std::optional<TableCell> cell =
                words[w].size() == 2 ? explain::parseCell(words[w]) : std::nullopt;
            if (!cell || game.over() || !isEmpty(game.board(), *cell)) {
                throw fault("move " + std::to_string(w) + ", '" + cli::printable(words[w]) +
                            "', is not an empty cell of an open game");
            }
            game.play(*cell);
        }
        // An abandoned game must still be open. The other endings also need over(), because endOf
        // may call an open game drawn: "you b2 drew" is refused here.
        if (ended == End::Abandoned ? game.over() : endOf(game) != ended || !game.over()) {
            throw fault("the moves do not end the game as '" + std::string(words.back()) +
                        "' says");
        }
        // Marked only after the check, which needs the game as its moves left it.
        if (ended == End::Abandoned) {
            game.abandon();
        }
        record.games.push_back(std::move(game));
    }
    return record;
}

}  // namespace ttt::play
