#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "game/draw_source.h"
#include "subjects/subject_pool.h"

namespace ttt {

// A test block begins in every cycle whose advanced counter is a multiple of the interval:
// the program's, and the lab's range. A block of ten test games, with the training game
// that it waits for, takes at most 56 cycles, so a shorter interval could begin a block
// again before it closed.
inline constexpr std::int32_t TestInterval = 120;
inline constexpr std::int32_t FewestInterval = 60;
inline constexpr std::int32_t MostInterval = 100'000;

// Who the learner trains against, as the percentage of its moves that are random: 0 is the
// teacher, perfect play (the program's); 100 a random mover; between them a mixed opponent,
// which moves at random in that percentage of its moves and as the teacher otherwise.
// Test games are always against the teacher.
struct Opponent {
    static constexpr std::int32_t Perfect = 0;
    static constexpr std::int32_t Random = 100;
    std::int32_t randomPercent = Perfect;
    bool operator==(const Opponent&) const = default;
};

// An opponent's name: "perfect", "random" or "mixed:P", P from 1 to 99.
std::string opponentName(Opponent opponent);

// Where a name is read. A file holds only the names that opponentName writes; a command
// line also takes "mixed:0" and "mixed:100" for "perfect" and "random".
enum class NameSource { File, CommandLine };

// The opponent of a name, or none. P is written in plain digits, without a sign or a
// leading zero.
std::optional<Opponent> opponentNamed(std::string_view name, NameSource source = NameSource::File);

// Whether the opponent makes its next move at random: the teacher never, the random mover
// always, each without a draw; a mixed opponent draws one number r and moves at random when
// r mod 100 is below its percentage.
bool movesAtRandom(Opponent opponent, DrawSource& draws);

// How a run trains: its opponent, its attempts at a new subject when the pool is
// generated (1 to MostAttempts), and the cycles from one test block to the next
// (FewestInterval to MostInterval). The defaults are the program's.
struct TrainingSettings {
    Opponent opponent{};
    std::int32_t attempts = GenerationAttempts;
    std::int32_t interval = TestInterval;
    bool operator==(const TrainingSettings&) const = default;
};

inline constexpr TrainingSettings ProgramSettings{};

// One training setting, as every place that names it takes it: its name (the option's
// without its dashes, the CSV's column, a word of compare's --by, the record's and the
// phrases' word), the name of its value and the help of its option, the range of its value,
// a whole number held in the settings, and, for a setting of words, how they are written and
// read. The help may hold "{range}" and "{default}".
struct Setting {
    std::string_view name;
    std::string_view valueName;
    std::string_view help;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::int32_t& (*field)(TrainingSettings& settings) = nullptr;
    // For a setting of words: the word of a value, the value of a word, and how the words go,
    // for messages. Null and empty for a whole number.
    std::string (*word)(std::int32_t value) = nullptr;
    std::optional<std::int32_t> (*valueOfWord)(std::string_view word, NameSource source) = nullptr;
    std::string_view words;
    // The words, or the beginnings of words, that a completion offers.
    std::span<const std::string_view> offered{};

    std::int32_t valueIn(TrainingSettings settings) const { return field(settings); }
    bool takesWords() const { return word != nullptr; }
    // The value as text: its word, or its digits.
    std::string text(std::int32_t value) const;
};

// The settings, in the order in which every list of them stands.
extern const std::array<Setting, 3> TrainingSettingsTable;

// The setting of a name, or null.
const Setting* settingNamed(std::string_view name);

// Each setting's phrase, its name and its value: "opponent random", "attempts 4000",
// "interval 200".
std::string settingPhrase(const Setting& setting, const TrainingSettings& settings);
std::array<std::string, 3> settingPhrases(const TrainingSettings& settings);
// The phrases of the settings that are not the program's: "opponent random, interval 200";
// empty for the program's own.
std::string settingsText(const TrainingSettings& settings);
// The same, or "the program's settings" for them.
std::string settingsNamed(const TrainingSettings& settings);

}  // namespace ttt
