#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "driver/program.h"
#include "driver/settings.h"

namespace ttt::explain {

// The operand SECOND and the option --blocks B of a command about the learner of a run,
// for Options with the members `second` and `blocks`.
template <typename Options>
cli::Option<Options> learnersSecond() {
    return {.name = "SECOND",
            .valueName = {},
            .field = cli::secondFieldOf<&Options::second>(),
            .help =
                "the start second of the learner's run: seconds since 1970-01-01 00:00:00 "
                "UTC, {range}, or the date and time in UTC, as 2026-01-01T00:00:00Z",
            .range = {0, LastSecond},
            .expected = cli::SecondForms};
}

template <typename Options>
cli::Option<Options> learnersBlocks() {
    return {.name = "--blocks",
            .valueName = "B",
            .field = cli::fieldOf<&Options::blocks>(),
            .help = "the test blocks it trains for, {range} (default {default}, the program's own)",
            .range = {1, MostBlocks}};
}

namespace detail {

// The option of training setting S, into the member `settings` of Options.
template <typename Options, std::size_t S>
cli::Option<Options> settingOption() {
    const Setting& setting = TrainingSettingsTable[S];
    const cli::Field<Options> field{
        .takes =
            setting.takesWords() ? cli::OptionEntry::Takes::Text : cli::OptionEntry::Takes::Number,
        .store =
            [](Options& options, const cli::GivenValue& value) {
                const Setting& named = TrainingSettingsTable[S];
                if (!named.takesWords()) {
                    named.field(options.settings) = static_cast<std::int32_t>(value.number);
                    return true;
                }
                const auto word = named.valueOfWord(value.text, NameSource::CommandLine);
                if (word) {
                    named.field(options.settings) = *word;
                }
                return word.has_value();
            },
        .defaultOf =
            [](const Options& defaults) {
                const Setting& named = TrainingSettingsTable[S];
                return named.takesWords() ? std::string()
                                          : std::to_string(named.valueIn(defaults.settings));
            },
    };
    static const std::string name = "--" + std::string(setting.name);
    return {
        .name = name,
        .valueName = setting.valueName,
        .field = field,
        .help = std::string(setting.help),
        .range = {static_cast<std::uint64_t>(setting.min), static_cast<std::uint64_t>(setting.max)},
        .words = {},
        .expected = setting.words,
        .offered = setting.offered};
}

template <typename Options, std::size_t... S>
std::vector<cli::Option<Options>> settingOptions(std::index_sequence<S...> /*settings*/) {
    return {settingOption<Options, S>()...};
}

}  // namespace detail

// The options of a command about a learner: `before`, then the options that train it under
// other settings (--opponent, --attempts and --interval, from the table of the settings,
// into the member `settings`, a TrainingSettings), then `after`.
template <typename Options>
std::vector<cli::Option<Options>> withSettings(std::initializer_list<cli::Option<Options>> before,
                                               std::initializer_list<cli::Option<Options>> after) {
    std::vector<cli::Option<Options>> options(before);
    const std::vector<cli::Option<Options>> settings = detail::settingOptions<Options>(
        std::make_index_sequence<std::tuple_size_v<decltype(TrainingSettingsTable)>>{});
    options.insert(options.end(), settings.begin(), settings.end());
    options.insert(options.end(), after.begin(), after.end());
    return options;
}

}  // namespace ttt::explain
