#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cli/format.h"

namespace ttt::cli {

// A command line that cannot be run. The message names the problem: the option, the value
// and what was expected; the hint after it points to the help of `command` (empty for the
// program's own).
class UsageError : public std::runtime_error {
public:
    UsageError(std::string_view command, const std::string& problem);
    const std::string& command() const { return command_; }

private:
    std::string command_;
};

// How the program names itself in messages about a command: "tictactoe-lab study", or
// "tictactoe-lab" for none.
std::string programName(std::string_view command);

// "Try 'tictactoe-lab study --help' for more information."
std::string helpHint(std::string_view command);

// Whether an argument asks for the help: "-h" or "--help".
bool asksForHelp(std::string_view arg);

// The name among `names` that `given` most likely mistypes: the nearest by edits of one
// character (a character added, dropped, changed, or two side by side swapped), within two
// such edits and fewer than half of the name's characters; the first of the nearest. None
// when no name is that near.
std::optional<std::string> nearestName(std::string_view given,
                                       std::span<const std::string_view> names);

// A problem with a mistyped name and the name meant, if one is near: "unknown command
// 'stduy'; did you mean 'study'?".
std::string withNearest(const std::string& problem, std::string_view given,
                        std::span<const std::string_view> names);

// The bounds of a whole number, both included.
struct Range {
    std::uint64_t min = 0;
    std::uint64_t max = 0;
};

// A part of a piece of work split for many machines (a study's runs): the index-th of count
// contiguous parts, counting from 0.
struct Shard {
    std::uint32_t index = 0;
    std::uint32_t count = 1;
    bool operator==(const Shard&) const = default;
};

// An entry of a command's table without its types: an option ("--runs") or an operand (a
// name without dashes, "SECOND"), and what it takes: a whole number, a text, every operand
// left, a shard written K/N, or nothing (a flag, "--quality").
struct OptionEntry {
    enum class Takes { Number, Text, Texts, Shard, Nothing };
    std::string name;
    std::string valueName;  // "N"; empty for an operand, whose name names its value
    Takes takes = Takes::Text;
    Range range;                       // of a whole number; of N for a shard
    std::string help;                  // with its range and default filled in
    std::vector<std::string> words;    // the values a text may take; empty: any text
    std::string expected;              // how the values are written, when the field checks them
    std::vector<std::string> offered;  // what a completion offers: the words, or the field's
    bool optional = false;             // an operand that may be left out
    bool isOperand() const { return !name.starts_with('-'); }
};

// One value that a command line gives, for entry `entry` of the table.
struct GivenValue {
    std::size_t entry = 0;
    std::uint64_t number = 0;
    std::string text;
    Shard shard;
};

// Reads a command's arguments by its table. Options take their value as "--runs 500" or
// "--runs=500", and may each be given once; "--" ends the options; "-h" or "--help"
// anywhere before it asks for the help, and then the result is none. Every operand that is
// not optional must be given. Throws UsageError naming `command`.
std::optional<std::vector<GivenValue>> readArguments(std::string_view command,
                                                     std::span<const OptionEntry> table,
                                                     std::span<const std::string_view> args);

// Refuses the value `text` that a field of `option` would not store: "'--opponent' must be
// perfect, random or mixed:P ..., not 'x'". Throws UsageError naming `command`.
[[noreturn]] void refuseValue(std::string_view command, const OptionEntry& option,
                              std::string_view text);

// The help of a command: the usage line, `description`, the operands and options of the
// table with "-h, --help" last, and then `notes` and `examples` (one command line each),
// every line within the lab's line width.
struct CommandHelp {
    std::string_view description;
    std::string_view notes;
    std::vector<std::string_view> examples;
};
std::string helpText(std::string_view command, std::span<const OptionEntry> table,
                     const CommandHelp& help);

// An entry's help with "{range}" and "{default}" filled in.
std::string fillInHelp(std::string_view help, OptionEntry::Takes takes, Range range,
                       std::string_view byDefault);

// Where the value of an option goes in Options, and so what the option takes: whole numbers
// go to std::uint32_t (with a default of its own, which the help shows) or to
// std::optional<std::uint32_t>, texts to std::optional<std::string>, every operand left to
// std::vector<std::string>, a shard to std::optional<Shard>, and a flag to bool. A field of
// its own may check the value it stores, and refuse it: store returns false then.
template <typename Options>
struct Field {
    OptionEntry::Takes takes = OptionEntry::Takes::Text;
    bool (*store)(Options& options, const GivenValue& value) = nullptr;
    // The default that the help shows, from Options{}; empty when there is none to show.
    std::string (*defaultOf)(const Options& defaults) = nullptr;
};

namespace detail {

template <typename Member>
struct MemberOf;
template <typename Class, typename Value>
struct MemberOf<Value Class::*> {
    using Owner = Class;
    using Type = Value;
};

inline bool assign(std::uint32_t& field, const GivenValue& value) {
    field = static_cast<std::uint32_t>(value.number);
    return true;
}
inline bool assign(std::optional<std::uint32_t>& field, const GivenValue& value) {
    field = static_cast<std::uint32_t>(value.number);
    return true;
}
inline bool assign(std::optional<std::string>& field, const GivenValue& value) {
    field = value.text;
    return true;
}
inline bool assign(std::vector<std::string>& field, const GivenValue& value) {
    field.push_back(value.text);
    return true;
}
inline bool assign(std::optional<Shard>& field, const GivenValue& value) {
    field = value.shard;
    return true;
}
inline bool assign(bool& field, const GivenValue&) {
    field = true;
    return true;
}

}  // namespace detail

// The field of a member of Options: fieldOf<&StudyOptions::runs>().
template <auto Member>
constexpr auto fieldOf() {
    using Options = typename detail::MemberOf<decltype(Member)>::Owner;
    using Value = typename detail::MemberOf<decltype(Member)>::Type;
    OptionEntry::Takes takes = OptionEntry::Takes::Number;
    if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
        takes = OptionEntry::Takes::Text;
    } else if constexpr (std::is_same_v<Value, std::vector<std::string>>) {
        takes = OptionEntry::Takes::Texts;
    } else if constexpr (std::is_same_v<Value, std::optional<Shard>>) {
        takes = OptionEntry::Takes::Shard;
    } else if constexpr (std::is_same_v<Value, bool>) {
        takes = OptionEntry::Takes::Nothing;
    }
    return Field<Options>{
        .takes = takes,
        .store = [](Options& options,
                    const GivenValue& value) { return detail::assign(options.*Member, value); },
        .defaultOf = [](const Options& defaults) -> std::string {
            if constexpr (std::is_same_v<Value, std::uint32_t>) {
                return std::to_string(defaults.*Member);
            } else {
                return {};
            }
        },
    };
}

// The field of a start second, a member of Options of std::uint32_t or an optional one,
// written as readSecond reads it: secondFieldOf<&StudyOptions::first>(). Its option's
// `expected` is SecondForms.
template <auto Member>
constexpr auto secondFieldOf() {
    using Options = typename detail::MemberOf<decltype(Member)>::Owner;
    Field<Options> field = fieldOf<Member>();
    field.takes = OptionEntry::Takes::Text;
    field.store = [](Options& options, const GivenValue& value) {
        const std::optional<std::uint32_t> second = readSecond(value.text);
        if (second) {
            options.*Member = *second;
        }
        return second.has_value();
    };
    return field;
}

// Whether `path` ends as the name of a picture of another format than SVG: ".png", ".jpg",
// ".pdf" and the like, in either case.
bool namesOtherPicture(std::string_view path);

// How an SVG picture's name goes, for a message.
inline constexpr std::string_view SvgNameForms =
    "a name for an SVG picture, ending in .svg rather than in another picture format's ending";

// The field of an SVG picture's file, an optional text member of Options, which refuses a
// name of another picture format: svgFileFieldOf<&StudyOptions::svgPath>(). Its option's
// `expected` is SvgNameForms.
template <auto Member>
constexpr auto svgFileFieldOf() {
    using Options = typename detail::MemberOf<decltype(Member)>::Owner;
    Field<Options> field = fieldOf<Member>();
    field.store = [](Options& options, const GivenValue& value) {
        if (namesOtherPicture(value.text)) {
            return false;
        }
        options.*Member = value.text;
        return true;
    };
    return field;
}

// One entry of a command's table, in the order the help lists them. The table drives both
// the parsing and the help, so that a name, a range or a default stands once. In `help`,
// "{range}" stands for the range and "{default}" for the value the field holds in Options{}.
template <typename Options>
struct Option {
    std::string_view name;       // "--runs", or an operand's "SECOND"
    std::string_view valueName;  // "N"; empty for an operand or a flag
    Field<Options> field;        // fieldOf<&Options::member>()
    std::string help;
    Range range{};                              // of a whole number; of N for a shard
    std::span<const std::string_view> words{};  // the values a text may take; empty: any text
    std::string_view expected{};                // how the values go, for a field that checks them
    // The beginnings of values that a completion offers, for a field that checks them.
    std::span<const std::string_view> offered{};
    bool optional = false;  // an operand that may be left out
};

// A command's table with its types: it parses a command line into Options.
template <typename Options>
class CommandLine {
public:
    CommandLine(std::string_view command, std::initializer_list<Option<Options>> options)
        : CommandLine(command, std::span<const Option<Options>>(options.begin(), options.size())) {}
    CommandLine(std::string_view command, const std::vector<Option<Options>>& options)
        : CommandLine(command, std::span<const Option<Options>>(options)) {}
    CommandLine(std::string_view command, std::span<const Option<Options>> options)
        : command_(command) {
        const Options defaults{};
        for (const Option<Options>& option : options) {
            stores_.push_back(option.field.store);
            table_.push_back(OptionEntry{
                .name = std::string(option.name),
                .valueName = std::string(option.valueName),
                .takes = option.field.takes,
                .range = option.range,
                .help = fillInHelp(option.help, option.field.takes, option.range,
                                   option.field.defaultOf(defaults)),
                .words = {option.words.begin(), option.words.end()},
                .expected = std::string(option.expected),
                .offered =
                    option.words.empty()
                        ? std::vector<std::string>(option.offered.begin(), option.offered.end())
                        : std::vector<std::string>(option.words.begin(), option.words.end()),
                .optional = option.optional,
            });
        }
    }

    // The options of a command line, or none when it asks for the help. Throws UsageError.
    std::optional<Options> parse(std::span<const std::string_view> args) const {
        const auto given = readArguments(command_, table_, args);
        if (!given) {
            return std::nullopt;
        }
        Options options{};
        for (const GivenValue& value : *given) {
            if (!stores_[value.entry](options, value)) {
                refuseValue(command_, table_[value.entry], value.text);
            }
        }
        return options;
    }

    std::string help(const CommandHelp& help) const { return helpText(command_, table_, help); }
    const std::string& command() const { return command_; }
    const std::vector<OptionEntry>& table() const { return table_; }

private:
    std::string command_;
    std::vector<bool (*)(Options&, const GivenValue&)> stores_;
    std::vector<OptionEntry> table_;
};

}  // namespace ttt::cli
