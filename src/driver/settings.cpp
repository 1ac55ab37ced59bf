#include "driver/settings.h"

#include <charconv>

namespace ttt {

std::string opponentName(Opponent opponent) {
    switch (opponent.randomPercent) {
        case Opponent::Perfect:
            return "perfect";
        case Opponent::Random:
            return "random";
        default:
            return "mixed:" + std::to_string(opponent.randomPercent);
    }
}

std::optional<Opponent> opponentNamed(std::string_view name) {
    if (name == "perfect") {
        return Opponent{.randomPercent = Opponent::Perfect};
    }
    if (name == "random") {
        return Opponent{.randomPercent = Opponent::Random};
    }
    constexpr std::string_view Mixed = "mixed:";
    if (!name.starts_with(Mixed)) {
        return std::nullopt;
    }
    const std::string_view digits = name.substr(Mixed.size());
    std::int32_t percent = -1;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), percent);
    if (digits.size() > 3 || error != std::errc{} || end != digits.data() + digits.size() ||
        percent < Opponent::Perfect || percent > Opponent::Random) {
        return std::nullopt;
    }
    return Opponent{.randomPercent = percent};
}

std::array<std::string, 3> settingPhrases(const TrainingSettings& settings) {
    return {"opponent " + opponentName(settings.opponent),
            "attempts " + std::to_string(settings.attempts),
            "interval " + std::to_string(settings.interval)};
}

std::string settingsText(const TrainingSettings& settings) {
    // A setting's phrase tells its value, so that it differs where the value does.
    static const std::array<std::string, 3> program = settingPhrases(ProgramSettings);
    const std::array<std::string, 3> phrases = settingPhrases(settings);
    std::string text;
    for (std::size_t s = 0; s < phrases.size(); ++s) {
        if (phrases[s] != program[s]) {
            text += (text.empty() ? "" : ", ") + phrases[s];
        }
    }
    return text;
}

std::string settingsNamed(const TrainingSettings& settings) {
    const std::string text = settingsText(settings);
    return text.empty() ? std::string("the program's settings") : text;
}

bool movesAtRandom(Opponent opponent, DrawSource& draws) {
    switch (opponent.randomPercent) {
        case Opponent::Perfect:
            return false;
        case Opponent::Random:
            return true;
        default:
            return static_cast<std::int32_t>(draws.draw() % 100) < opponent.randomPercent;
    }
}

}  // namespace ttt
