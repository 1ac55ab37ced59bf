#include "lab/play_record.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <sstream>

#include "cli/format.h"
#include "explain/notation.h"
#include "game/judge.h"

namespace ttt::lab {

namespace {

constexpr std::string_view Heading = "tictactoe-lab play record: ";

constexpr std::array<std::string_view, 4> EndWords{"won", "drew", "lost", "abandoned"};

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

}  // namespace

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

Board boardAfter(const PlayedGame& game) {
    Board board = EmptyBoard;
    bool person = game.personOpened;
    for (const TableCell cell : game.moves) {
        board = withMark(board, cell, person ? MarkTeacher : MarkLearner);
        person = !person;
    }
    return board;
}

std::string recordText(const RecordedLearner& learner, const std::vector<PlayedGame>& games) {
    std::string text = std::string(Heading) +
                       cli::format("second %u, blocks %d, %s\n", learner.second, learner.blocks,
                                   learner.learning ? "learning" : "not learning");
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
    const auto fault = [&](const std::string& what) {
        return RecordFault(std::string(name) + ":" + std::to_string(number) + ": " + what);
    };
    if (!std::getline(lines, line) || !line.starts_with(Heading)) {
        throw fault("not a record of play: its first line begins '" + std::string(Heading) + "'");
    }
    Record record;
    {
        const std::string rest = line.substr(Heading.size());
        unsigned long long second = 0;
        int blocks = 0;
        char learning[16] = {};
        char end = 0;
        if (std::sscanf(rest.c_str(), "second %llu, blocks %d, %15[a-z ]%c", &second, &blocks,
                        learning, &end) != 3 ||
            second > 4294967295ULL || blocks < 1 ||
            (std::string_view(learning) != "learning" &&
             std::string_view(learning) != "not learning")) {
            throw fault(
                "the learner is named as 'second S, B test blocks, learning' or "
                "'... not learning'");
        }
        record.learner = {.second = static_cast<std::uint32_t>(second),
                          .blocks = blocks,
                          .learning = std::string_view(learning) == "learning"};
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
        for (std::size_t w = 1; w + 1 < words.size(); ++w) {
            const std::optional<TableCell> cell =
                words[w].size() == 2 ? explain::parseCell(words[w]) : std::nullopt;
            if (!cell || judge(board) != ResultOpen || markAt(board, *cell) != MarkEmpty) {
                throw fault("move " + std::to_string(w) + ", '" + cli::printable(words[w]) +
                            "', is not an empty cell of an open game");
            }
            board = withMark(board, *cell, person ? MarkTeacher : MarkLearner);
            game.moves.push_back(*cell);
            person = !person;
        }
        const std::optional<PlayedGame::End> ended = endOf(board);
        if (game.end == PlayedGame::End::Abandoned ? ended.has_value() : ended != game.end) {
            throw fault("the moves do not end the game as '" + std::string(words.back()) +
                        "' says");
        }
        record.games.push_back(std::move(game));
    }
    return record;
}

}  // namespace ttt::lab
