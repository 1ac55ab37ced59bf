#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ttt::cli {

// Every line that the lab writes for a person fits this many columns.
inline constexpr std::size_t LineWidth = 80;

// printf into a std::string: the lab's fixed-width columns, numbers and times.
template <typename... Values>
std::string format(const char* pattern, Values... values) {
    const int size = std::snprintf(nullptr, 0, pattern, values...);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, values...);
    return text;
}

// "1 run", "2 runs": a count and its noun.
std::string countOf(std::uint64_t count, std::string_view noun);
// A number with its thousands set apart by commas: "20,000".
std::string grouped(std::uint64_t number);

// A start second as a UTC date and time: "2026-01-01 00:00:00".
std::string utcTime(std::uint32_t second);

// A second as people write it: a whole number of seconds since 1970-01-01 00:00:00 UTC, or a
// date and time in UTC, "2026-01-01T00:00:00Z" or "2026-01-01 00:00:00", from 1970 on and
// up to the last second that 32 bits hold (2106-02-07 06:28:15). None for anything else, a
// day that the month lacks among it.
std::optional<std::uint32_t> readSecond(std::string_view text);

// How readSecond's forms are written, for a message.
inline constexpr std::string_view SecondForms =
    "a whole number of seconds since 1970-01-01 00:00:00 UTC up to 4294967295, or a UTC date "
    "and time as 2026-01-01T00:00:00Z or '2026-01-01 00:00:00'";

// A duration in whole seconds, rounded: "4:05", or "1:02:03" from an hour on.
std::string duration(double seconds);

// `text` broken into lines of at most `width` columns at its blanks, each line ended by a
// newline; lines after the first begin with `indent` blanks. The blanks between words that
// stay on one line stay as they are; a word longer than a line stands on a line of its own.
std::string wrap(std::string_view text, std::size_t width = LineWidth, std::size_t indent = 0);

// A whole number in plain decimal digits, leading zeros allowed, up to `max`; none for any
// other text and for a larger number.
std::optional<std::uint64_t> readWholeNumber(std::string_view text, std::uint64_t max = UINT64_MAX);

// `text` without the blanks, tabs and line ends around it.
std::string_view trimmed(std::string_view text);

// Phrases joined by blanks, on lines of at most `width` columns that break only between
// phrases, as a reader would break them: "start seconds 7 to 9" never loses its "9", nor
// "C b1" its cell. A phrase longer than a line is broken at its blanks, and an empty one is
// left out. Each line ends with a newline; lines after the first begin with `indent`
// blanks.
std::string wrapPhrases(std::span<const std::string_view> phrases, std::size_t width = LineWidth,
                        std::size_t indent = 0);
std::string wrapPhrases(std::initializer_list<std::string_view> phrases,
                        std::size_t width = LineWidth);

// A command line to be pasted into a shell, of parts that stay whole (the program and its
// operands, an option with its value): on one line after `indent` blanks when it fits
// `width`, else broken between its parts with a backslash at the end of each line but the
// last, the later lines indented four more.
std::string commandText(const std::vector<std::string>& parts, std::size_t indent,
                        std::size_t width = LineWidth);

// Text from outside (an argument, a file name) as a message may show it: printable ASCII and
// the characters of valid UTF-8 that show as themselves (é, ü, 日) as they are, and every
// other byte as an escape, \e, \n, \t, \r or \xNN, so that nothing reaches the terminal as
// a control sequence or turns the text around it. Backslashes stand as they are.
std::string printable(std::string_view text);

// printable(text) in single quotes: 'c.csv'.
std::string quoted(std::string_view text);

}  // namespace ttt::cli
