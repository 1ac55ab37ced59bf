/*
 * Checks the text helpers behind the program's output: wrapping to a width, escaping bytes that
 * could upset a terminal, and writing counts, durations and UTC times. These are plain functions
 * from value to text, so most tests are lists of input and exact result. The time reader is
 * checked against the time writer, so the two must change together.
 */
#include "cli/format.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ttt::cli {
namespace {

TEST(Format, WrapBreaksAtBlanksAndKeepsTheBlanksWithinALine) {
    struct Case {
        std::string_view text;
        // Counts the characters of a line without its newline: "one two" fills a width of 7
        // exactly.
        std::size_t width;
        // Applies to the lines after the first and counts toward the width.
        std::size_t indent;
        std::string wrapped;
    };
    // A word longer than the width gets a line of its own and overruns it; its hyphens are no
    // place to break. Empty text still gives one newline.
    const Case cases[] = {
        {"one two three", 80, 0, "one two three\n"},
        {"one two three", 7, 0, "one two\nthree\n"},
        {"one two three", 7, 2, "one two\n  three\n"},
        {"Best run:  7", 80, 0, "Best run:  7\n"},
        {"  indented start", 80, 0, "  indented start\n"},
        {"a unbreakably-long-word b", 10, 0, "a\nunbreakably-long-word\nb\n"},
        {"", 80, 0, "\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrap(c.text, c.width, c.indent), c.wrapped) << c.text;
    }
}

// A phrase moves to the next line whole: 20 characters, a blank and 16 more make 37, over the
// width of 30.
TEST(Format, PhrasesBreakOnlyBetweenThemselves) {
    EXPECT_EQ(wrapPhrases({"start seconds 7 to 9", "(1970-01-01 UTC)"}, 30),
              "start seconds 7 to 9\n(1970-01-01 UTC)\n");
    EXPECT_EQ(wrapPhrases({"", "a b", "c"}, 30), "a b c\n") << "empty phrases are left out";
    // A phrase that cannot fit on any line is broken at its blanks, but it still starts on a new
    // line, although "x a phrase" would fit in 12.
    EXPECT_EQ(wrapPhrases({"x", "a phrase longer than the line"}, 12),
              "x\na phrase\nlonger than\nthe line\n");
    // The first line comes to exactly 22 characters, so the limit is inclusive; the blanks that
    // open the first phrase are kept.
    const std::vector<std::string_view> moves{"  It goes:", "A a3,", "C a1,", "A a2,", "C b1"};
    EXPECT_EQ(wrapPhrases(moves, 22, 4), "  It goes: A a3, C a1,\n    A a2, C b1\n")
        << "later lines indented";
    const std::vector<std::string_view> long_{"ab", "a phrase longer than the line"};
    EXPECT_EQ(wrapPhrases(long_, 14, 2), "ab\n  a phrase\n  longer than\n  the line\n");
}

// A backslash passes through undoubled, so the result is for reading and cannot be turned back
// into the original bytes with certainty.
TEST(Format, PrintableShowsEveryOtherByteAsAnEscape) {
    EXPECT_EQ(printable("plain ~ text/\\"), "plain ~ text/\\");
    EXPECT_EQ(printable("\x1b]0;title\x07"), "\\e]0;title\\x07");
    EXPECT_EQ(printable("a\nb\tc\rd"), "a\\nb\\tc\\rd");
    EXPECT_EQ(quoted("a\x1b"), "'a\\e'");
}

// Valid UTF-8 shows as itself; a control in it (C1), a mark that turns the text around it,
// and what is not UTF-8 (a lone byte, a cut sequence, an overlong form, a surrogate) show as
// escapes, byte by byte.
TEST(Format, PrintableShowsUtf8AsItselfAndEveryOtherByteAsAnEscape) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\x9b31"
    // would be read as one escape. The pair c2 9b is well-formed UTF-8, yet encodes a control and
    // so is escaped. The last case lies beyond U+10FFFF, the end of Unicode.
    const Case cases[] = {
        {"r\xc3\xa9sum\xc3\xa9.csv", "r\xc3\xa9sum\xc3\xa9.csv"},
        {"\xe6\x97\xa5 \xf0\x9f\x8e\xb2", "\xe6\x97\xa5 \xf0\x9f\x8e\xb2"},
        {"\x9b"
         "31m \x7f",
         "\\x9b31m \\x7f"},
        {"\xc2\x9b", "\\xc2\\x9b"},
        {"a\xe2\x80\xae"
         "b",
         "a\\xe2\\x80\\xaeb"},
        {"\xc3", "\\xc3"},
        {"\xc3(", "\\xc3("},
        {"\xc0\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(printable(c.text), c.shown) << c.shown;
    }
}

TEST(Format, CountsDurationsAndTimes) {
    EXPECT_EQ(countOf(1, "run"), "1 run");
    EXPECT_EQ(countOf(0, "run"), "0 runs");
    EXPECT_EQ(duration(0.4), "0:00");
    // Rounds to the nearest second, so 65.5 becomes 66, or 1:06. Hours appear only once there are
    // some: 3723 is 3600 + 120 + 3.
    EXPECT_EQ(duration(65.5), "1:06");
    EXPECT_EQ(duration(3723), "1:02:03");
    // A day that differs from its month: 2026-03-07 08:09:10 UTC.
    EXPECT_EQ(utcTime(1772870950), "2026-03-07 08:09:10");
    // The largest second that 32 bits hold.
    EXPECT_EQ(utcTime(4294967295), "2106-02-07 06:28:15");
}

// A second as people write it, in plain seconds or a UTC date and time in either form, each
// read back to the second that utcTime shows; and what is neither.
TEST(Format, ReadsASecondInSecondsOrAsAUtcDateAndTime) {
    // Two date forms are read, "T" with a final "Z" and a blank without one; mixing them is
    // refused. The limits come in pairs: 06:28:15 on the last day is 4294967295, and one second
    // later no longer fits. 2000 is a leap year and 1900 is not.
    const struct {
        const char* text;
        std::optional<std::uint32_t> second;
    } cases[] = {
        {"0", 0},
        {"1767225600", 1767225600},
        {"4294967295", 4294967295},
        {"2026-01-01T00:00:00Z", 1767225600},
        {"2026-01-01 00:01:42", 1767225702},
        {"1970-01-01T00:00:00Z", 0},
        {"2024-02-29 12:00:00", 1709208000},
        {"2000-02-29T23:59:59Z", 951868799},
        {"2106-02-07T06:28:15Z", 4294967295},
        {"2026-03-07T08:09:10Z", 1772870950},
        {"4294967296", std::nullopt},
        {"-1", std::nullopt},
        {"now", std::nullopt},
        {"", std::nullopt},
        {"2106-02-07T06:28:16Z", std::nullopt},
        {"1969-12-31T23:59:59Z", std::nullopt},
        {"2026-02-29T00:00:00Z", std::nullopt},
        {"1900-02-29T00:00:00Z", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-00-10T00:00:00Z", std::nullopt},
        {"2026-04-31 00:00:00", std::nullopt},
        {"2026-01-01T24:00:00Z", std::nullopt},
        {"2026-01-01T00:60:00Z", std::nullopt},
        {"2026-01-01T00:00:60Z", std::nullopt},
        {"2026-01-01T00:00:00", std::nullopt},
        {"2026-01-01 00:00:00Z", std::nullopt},
        {"2026-1-01T00:00:00Z", std::nullopt},
        {"2026-01-01T0a:00:00Z", std::nullopt},
        {"+026-01-01T00:00:00Z", std::nullopt},
    };
    for (const auto& [text, second] : cases) {
        EXPECT_EQ(readSecond(text), second) << text;
        // Of the accepted texts, only the form with a blank has 19 characters, and that is the
        // form utcTime writes, so it must come back unchanged.
        if (second && std::string_view(text).size() == 19) {
            EXPECT_EQ(utcTime(*second), text);
        }
    }
}

}  // namespace
}  // namespace ttt::cli
