/*
 * Turns games against the learner into lines of text and back, under a first line that names the
 * learner and its settings. recordText writes the form and readRecord takes it apart, so a change
 * to one needs the same change in the other. The reader replays each game on a board as it goes,
 * and the word that closes the line has to agree with where the moves lead. endOf and boardAfter
 * give a running session the same reading of moves and results.
 */
#include "lab/play_record.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <sstream>

#include "cli/format.h"
#include "driver/program.h"
#include "explain/notation.h"
#include "game/judge.h"

namespace ttt::lab {

namespace {

constexpr std::string_view Heading = "tictactoe-lab play record: ";

// Indexed by PlayedGame::End when writing and turned back into it by position when reading, so the
// words have to stand in the order of the enumerators.
constexpr std::array<std::string_view, 4> EndWords{"won", "drew", "lost", "abandoned"};

// Runs of spaces give no empty words. The views point into the caller's text, so they hold only
// until that changes.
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

// A whole number of at most ten digits from `text`, none for anything else.
std::optional<std::uint64_t> numberOf(std::string_view text) {
    // Ten digits come to 9999999999 at most, so the sum below cannot overflow 64 bits. It can pass
    // 32 bits, which the callers test for.
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char digit : text) {
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return value;
}

// The learner that a record's first line names after its heading: "second S, blocks B",
// the settings of settingsText in their order, and "learning" or "not learning".
std::optional<RecordedLearner> learnerNamed(std::string_view rest) {
    // "second 7, blocks 100, not learning" gives three parts. Even an empty `rest` gives one, so
    // parts.back() below has something to read.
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
        if (at >= parts.size() || !parts[at].starts_with(word) ||
            parts[at].substr(word.size(), 1) != " ") {
            return std::nullopt;
        }
        return parts[at].substr(word.size() + 1);
    };
    const auto numberAfter = [&](std::size_t at, std::string_view word) {
        const auto value = valueOf(at, word);
        return value ? numberOf(*value) : std::nullopt;
    };
    const auto second = numberAfter(0, "second");
    const auto blocks = numberAfter(1, "blocks");
    // The ranges are tested while the numbers are still 64 bits wide, as the casts below would cut
    // a larger one down to a different number.
    if (!second || *second > 4294967295ULL || !blocks || *blocks < 1 || *blocks > MostBlocks) {
        return std::nullopt;
    }
    RecordedLearner learner{.second = static_cast<std::uint32_t>(*second),
                            .blocks = static_cast<std::int32_t>(*blocks),
                            .learning = parts.back() == "learning",
                            .settings = {}};
    if (parts.back() != "learning" && parts.back() != "not learning") {
        return std::nullopt;
    }
    // Parts 0 and 1 are read and the last is the learning word. `at` walks over the settings
    // between them and moves on only when it has taken one.
    std::size_t at = 2;
    if (const auto name = valueOf(at, "opponent")) {
        const std::optional<Opponent> opponent = opponentNamed(*name);
        if (!opponent) {
            return std::nullopt;
        }
        learner.settings.opponent = *opponent;
        ++at;
    }
    // A setting of a number from `min` to `max`, into `setting` if the part at `at` names
    // it; false for a number out of range.
    const auto numberSetting = [&](std::string_view word, std::int64_t min, std::int64_t max,
                                   std::int32_t& setting) {
        if (!valueOf(at, word)) {
            return true;
        }
        const auto value = numberAfter(at, word);
        if (!value || static_cast<std::int64_t>(*value) < min ||
            static_cast<std::int64_t>(*value) > max) {
            return false;
        }
        setting = static_cast<std::int32_t>(*value);
        ++at;
        return true;
    };
    // Just the last part may remain. A setting that is unknown, repeated or out of order stops
    // `at` early, and then the whole line is refused.
    if (!numberSetting("attempts", 1, MostAttempts, learner.settings.attempts) ||
        !numberSetting("interval", FewestInterval, MostInterval, learner.settings.interval) ||
        at + 1 != parts.size()) {
        return std::nullopt;
    }
    return learner;
}

}  // namespace

// The person plays the teacher's marks, so a teacher's win is the person's. None means that the
// game is open; Abandoned is not returned, since a board cannot show it.
std::optional<PlayedGame::End> endOf(const Board& board) {
    switch (judge(board)) {
        case ResultTeacherWins:
            return PlayedGame::End::Won;
        case ResultLearnerWins:
            return PlayedGame::End::Lost;
        case ResultDraw:
            return PlayedGame::End::Drew;
        case ResultOpen:
            break;
    }
    return std::nullopt;
}

// Marks alternate from whoever opened. Nothing here tests that a cell is free, so moves have to be
// legal before they are added to a game.
Board boardAfter(const PlayedGame& game) {
    Board board = EmptyBoard;
    bool person = game.personOpened;
    for (const TableCell cell : game.moves) {
        board = withMark(board, cell, person ? MarkTeacher : MarkLearner);
        person = !person;
    }
    return board;
}

// A game that the person opened at b2 and abandoned after the answer a1 becomes "you b2 a1
// abandoned". Empty settings bring no comma, as learnerNamed would take the gap for a part it does
// not know.
std::string recordText(const RecordedLearner& learner, const std::vector<PlayedGame>& games) {
    const std::string settings = settingsText(learner.settings);
    std::string text = std::string(Heading) +
                       cli::format("second %u, blocks %d, ", learner.second, learner.blocks) +
                       (settings.empty() ? "" : settings + ", ") +
                       (learner.learning ? "learning\n" : "not learning\n");
    for (const PlayedGame& game : games) {
        text += game.personOpened ? "you" : "learner";
        for (const TableCell cell : game.moves) {
            text += " " + cellName(cell);
        }
        text += " " + std::string(EndWords[static_cast<std::size_t>(game.end)]) + "\n";
    }
    return text;
}

Record readRecord(std::string_view text, std::string_view name) {
    std::istringstream lines{std::string(text)};
    std::string line;
    std::size_t number = 1;
    // `number` is captured by reference, so a fault names the line being read at the time, blank
    // lines counted.
    const auto fault = [&](const std::string& what) {
        return RecordFault(std::string(name) + ":" + std::to_string(number) + ": " + what);
    };
    if (!std::getline(lines, line) || !line.starts_with(Heading)) {
        throw fault("not a record of play: its first line begins '" + std::string(Heading) + "'");
    }
    Record record;
    if (const std::optional<RecordedLearner> learner =
            learnerNamed(std::string_view(line).substr(Heading.size()))) {
        record.learner = *learner;
    } else {
        throw fault(
            "the learner is named as 'second S, blocks B, learning' or '... not learning', "
            "with any settings not the program's before the last");
    }
    while (std::getline(lines, line)) {
        ++number;
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty()) {
            continue;
        }
        if (words.size() < 2 || (words.front() != "you" && words.front() != "learner")) {
            throw fault(
                "a game begins with who opened, 'you' or 'learner', and ends with how "
                "it ended");
        }
        PlayedGame game{.personOpened = words.front() == "you", .moves = {}, .end = {}};
        const auto end = std::find(EndWords.begin(), EndWords.end(), words.back());
        if (end == EndWords.end()) {
            throw fault("a game ends with won, drew, lost or abandoned, not '" +
                        cli::printable(words.back()) + "'");
        }
        game.end = static_cast<PlayedGame::End>(end - EndWords.begin());
        Board board = EmptyBoard;
        bool person = game.personOpened;
        // The first word is who opened and the last how it ended: in "you b2 a1 abandoned", `w`
        // takes 1 and 2. Two words alone are a game without moves.
        for (std::size_t w = 1; w + 1 < words.size(); ++w) {
            const std::optional<TableCell> cell =
                words[w].size() == 2 ? explain::parseCell(words[w]) : std::nullopt;
            // The board is judged before the move goes on it, so a move after a win is a fault.
            // `*cell` may be read only once `!cell` is ruled out, so the order of the tests
            // matters.
            if (!cell || judge(board) != ResultOpen || markAt(board, *cell) != MarkEmpty) {
                throw fault("move " + std::to_string(w) + ", '" + cli::printable(words[w]) +
                            "', is not an empty cell of an open game");
            }
            board = withMark(board, *cell, person ? MarkTeacher : MarkLearner);
            game.moves.push_back(*cell);
            person = !person;
        }
        const std::optional<PlayedGame::End> ended = endOf(board);
        // An abandoned game has to be still open. Any other word has to match `ended`, so "won"
        // after moves that leave the game open is a fault, as none equals no ending.
        if (game.end == PlayedGame::End::Abandoned ? ended.has_value() : ended != game.end) {
            throw fault("the moves do not end the game as '" + std::string(words.back()) +
                        "' says");
        }
        record.games.push_back(std::move(game));
    }
    return record;
}

}  // namespace ttt::lab
