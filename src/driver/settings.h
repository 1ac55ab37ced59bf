#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

// An opponent's name: "perfect", "random" or "mixed:P".
std::string opponentName(Opponent opponent);
// The opponent of a name: those words, with "mixed:0" and "mixed:100" the same as
// "perfect" and "random"; none for anything else.
std::optional<Opponent> opponentNamed(std::string_view name);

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

// Each setting under the name of its option and the CSV's column, in this order:
// "opponent random", "attempts 4000", "interval 200".
std::array<std::string, 3> settingPhrases(const TrainingSettings& settings);
// Those of the settings that are not the program's: "opponent random, interval 200"; empty
// for the program's own.
std::string settingsText(const TrainingSettings& settings);
// The same, or "the program's settings" for them.
std::string settingsNamed(const TrainingSettings& settings);

}  // namespace ttt
