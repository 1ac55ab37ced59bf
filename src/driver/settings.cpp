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

std::string settingsText(const TrainingSettings& settings) {
    std::string text;
    const auto add = [&](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
    if (settings.opponent != ProgramSettings.opponent) {
        add("opponent " + opponentName(settings.opponent));
    }
    if (settings.attempts != ProgramSettings.attempts) {
        add("attempts " + std::to_string(settings.attempts));
    }
    if (settings.interval != ProgramSettings.interval) {
        add("interval " + std::to_string(settings.interval));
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
