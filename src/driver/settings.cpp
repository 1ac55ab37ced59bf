/*
 * Converts the training settings between their stored integers and their text, and holds the table
 * through which they are looked up and phrased. The row of a setting of words points to the
 * opponent name functions, while a row of numbers leaves those pointers null, and Setting::text
 * chooses by that. The phrase functions walk the table in order and reach a value only through its
 * row's field function, so they need no knowledge of the single settings.
 */
#include "driver/settings.h"

#include <algorithm>

namespace ttt {

namespace {

constexpr std::string_view Mixed = "mixed:";

// The percentage of a mixed opponent, 1 to 99, written in plain digits.
std::optional<std::int32_t> mixedPercent(std::string_view digits) {
    // One or two digits without a leading zero can only be 1 to 99: "0", "07" and "100" all give
    // none. The short length also keeps the sum below from overflowing.
    const bool plain =
        !digits.empty() && digits.size() <= 2 && digits.front() != '0' &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!plain) {
        return std::nullopt;
    }
    std::int32_t percent = 0;
    for (const char digit : digits) {
        percent = 10 * percent + (digit - '0');
    }
    return percent;
}

// Fits opponentNamed to the signature of Setting::valueOfWord, which deals in plain integers.
std::optional<std::int32_t> opponentPercent(std::string_view word, NameSource source) {
    const std::optional<Opponent> opponent = opponentNamed(word, source);
    return opponent ? std::optional(opponent->randomPercent) : std::nullopt;
}

}  // namespace

std::string opponentName(Opponent opponent) {
    switch (opponent.randomPercent) {
        case Opponent::Perfect:
            return "perfect";
        case Opponent::Random:
            return "random";
        default:
            return std::string(Mixed) + std::to_string(opponent.randomPercent);
    }
}

std::optional<Opponent> opponentNamed(std::string_view name, NameSource source) {
    // The two command-line spellings must be matched before the prefix test, because mixedPercent
    // refuses both 0 and 100. Read from a file, they fall through to it and give none.
    if (name == "perfect" || (source == NameSource::CommandLine && name == "mixed:0")) {
        return Opponent{.randomPercent = Opponent::Perfect};
    }
    if (name == "random" || (source == NameSource::CommandLine && name == "mixed:100")) {
        return Opponent{.randomPercent = Opponent::Random};
    }
    if (!name.starts_with(Mixed)) {
        return std::nullopt;
    }
    const std::optional<std::int32_t> percent = mixedPercent(name.substr(Mixed.size()));
    return percent ? std::optional(Opponent{.randomPercent = *percent}) : std::nullopt;
}

bool movesAtRandom(Opponent opponent, DrawSource& draws) {
    // Both pure opponents return before the draw. A draw here would advance the shared generator
    // and change every later random choice of the run.
    switch (opponent.randomPercent) {
        case Opponent::Perfect:
            return false;
        case Opponent::Random:
            return true;
        default:
            // The remainder runs from 0 to 99, so at 30 percent a draw of 129 leaves 29 and moves
            // at random, while 130 leaves 30 and does not.
            return static_cast<std::int32_t>(draws.draw() % 100) < opponent.randomPercent;
    }
}

namespace {

constexpr std::array<std::string_view, 3> OpponentsOffered = {"perfect", "random", Mixed};

}  // namespace

// constinit makes the table ready before any dynamic initialization, so other static objects may
// read it. A new row also needs the array size in settingPhrases raised, since its loop stops at
// the size of its own result.
constinit const std::array<Setting, 3> TrainingSettingsTable = {{
    {.name = "opponent",
     .valueName = "WHO",
     .help = "who it trains against: perfect, the teacher (the program's); random, a random "
             "empty cell; or mixed:P, a random move in P percent of its moves and the teacher's "
             "otherwise, P from 1 to 99. Test games are always against the teacher",
     .min = Opponent::Perfect,
     .max = Opponent::Random,
     .field = [](TrainingSettings& settings) -> std::int32_t& {
         // Returning a reference lets one function serve both reading and writing; valueIn applies
         // it to its own copy, which is how const settings can be read.
         return settings.opponent.randomPercent;
     },
     .word = [](std::int32_t value) { return opponentName(Opponent{.randomPercent = value}); },
     .valueOfWord = opponentPercent,
     .words = "perfect, random or mixed:P with P from 1 to 99",
     .offered = OpponentsOffered},
    {.name = "attempts",
     .valueName = "N",
     .help = "attempts at a new subject when the pool is generated, {range} (default "
             "{default}, the program's); the pool's size follows",
     .min = 1,
     .max = MostAttempts,
     .field = [](TrainingSettings& settings) -> std::int32_t& { return settings.attempts; },
     .word = nullptr,
     .valueOfWord = nullptr,
     .words = {},
     .offered = {}},
    {.name = "interval",
     .valueName = "C",
     .help = "training cycles from one test block to the next, {range} (default {default}, "
             "the program's)",
     .min = FewestInterval,
     .max = MostInterval,
     .field = [](TrainingSettings& settings) -> std::int32_t& { return settings.interval; },
     .word = nullptr,
     .valueOfWord = nullptr,
     .words = {},
     .offered = {}},
}};

std::string Setting::text(std::int32_t value) const {
    return takesWords() ? word(value) : std::to_string(value);
}

const Setting* settingNamed(std::string_view name) {
    const auto found = std::find_if(TrainingSettingsTable.begin(), TrainingSettingsTable.end(),
                                    [&](const Setting& setting) { return setting.name == name; });
    // The pointer leads into the static table, so it stays valid and the caller must not delete
    // it.
    return found == TrainingSettingsTable.end() ? nullptr : &*found;
}

std::string settingPhrase(const Setting& setting, const TrainingSettings& settings) {
    return std::string(setting.name) + " " + setting.text(setting.valueIn(settings));
}

std::array<std::string, 3> settingPhrases(const TrainingSettings& settings) {
    std::array<std::string, 3> phrases;
    for (std::size_t s = 0; s < phrases.size(); ++s) {
        phrases[s] = settingPhrase(TrainingSettingsTable[s], settings);
    }
    return phrases;
}

std::string settingsText(const TrainingSettings& settings) {
    std::string text;
    for (const Setting& setting : TrainingSettingsTable) {
        // Compares the stored integers, not their text; the comma goes in only once an earlier
        // phrase stands in the text.
        if (setting.valueIn(settings) != setting.valueIn(ProgramSettings)) {
            text += (text.empty() ? "" : ", ") + settingPhrase(setting, settings);
        }
    }
    return text;
}

std::string settingsNamed(const TrainingSettings& settings) {
    const std::string text = settingsText(settings);
    return text.empty() ? std::string("the program's settings") : text;
}

}  // namespace ttt
