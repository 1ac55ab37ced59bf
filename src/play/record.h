#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "driver/settings.h"
#include "game/game.h"

namespace ttt::play {

// Which learner a record's games were played against: its second, its test blocks, its
// training settings, and whether it learned from them.
struct RecordedLearner {
    std::uint32_t second = 0;
    std::int32_t blocks = 0;
    bool learning = false;
    TrainingSettings settings;
    bool operator==(const RecordedLearner&) const = default;
};

// The most games that a record holds. A session whose record is full ends, and a record
// holds no more bytes than its first line and that many of its longest lines: a file
// larger than LargestRecord is no record.
inline constexpr std::size_t MostRecordedGames = 100'000;
extern const std::size_t LargestRecord;

// A record as plain text: a first line that names the learner, and one line a game, who
// opened ("you", the person, who plays C, or "learner"), the moves as cell names and how it
// ended for the person: won, drew, lost or abandoned. Settings that are not the program's
// stand before the learning, "blocks 10, opponent random, interval 200, learning":
//   tictactoe-lab play record: second 1767225619, blocks 10, learning
//   you b2 a3 a1 c3 b3 b1 a2 c2 c1 drew
//   learner a3 b2 a1 abandoned
// Every game is a game from the empty board, finished or abandoned.
std::string recordText(const RecordedLearner& learner, const std::vector<Game>& games);

// A record's line that cannot be read: the message names the line and what is wrong.
class RecordFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The learner and the games of a record's text; `name` names the file in messages. Each
// game must be one that can be played: its cells empty when taken, its end the board's
// (a game that ended with a line or a full board, or an abandoned one that did not).
// Throws RecordFault.
struct Record {
    RecordedLearner learner;
    std::vector<Game> games;
};
Record readRecord(std::string_view text, std::string_view name);

}  // namespace ttt::play
