/*
 * Turns counts, times, command lines and messages into text for a terminal, and reads whole
 * numbers and start seconds back from text. The functions keep no state between calls, and the two
 * readers answer bad input with none. readSecond reads both a plain number and the fields of a
 * date through readWholeNumber, wrapPhrases hands each phrase that starts a line to wrap, and
 * quoted puts its text through printable. Widths and columns are counted in bytes, so a character
 * of several bytes takes up more of a line than it shows.
 */
#include "cli/format.h"

#include <algorithm>
#include <array>
#include <ctime>

namespace ttt::cli {

// Zero takes the plural: "0 games", "1 game", "2 games". The plural is a bare "s", so the noun
// must be one that forms it so.
std::string countOf(std::uint64_t count, std::string_view noun) {
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string grouped(std::uint64_t number) {
    std::string digits = std::to_string(number);
    // Works from the right, so that an insertion leaves the positions still to come unmoved:
    // 1234567 becomes 1234,567 at position 4 and 1,234,567 at position 1. Three digits or fewer
    // stay whole.
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

std::string utcTime(std::uint32_t second) {
    const std::time_t time = second;
    std::tm parts{};
    gmtime_r(&time, &parts);
    // The text takes 19 characters, as a 32-bit second stays within four-digit years, and
    // readSecond accepts it as written here.
    std::array<char, 32> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &parts);
    return {text.data(), length};
}

namespace {

// The days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromEpoch(std::int64_t year, std::int64_t month, std::int64_t day) {
    // The year is taken to start in March, which puts the leap day at its end; January and
    // February belong to the year before. 1970-01-01 thus counts in 1969: era 4, year 369 of it,
    // day 306, which adds up to 719468 and gives 0. The division by 400 needs a year that is not
    // negative.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = year / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<std::uint32_t> readSecond(std::string_view text) {
    // Digits alone are the second itself, up to 4294967295. A larger number falls through to the
    // date forms and fails there for want of dashes.
    if (const auto whole = readWholeNumber(text, UINT32_MAX)) {
        return static_cast<std::uint32_t>(*whole);
    }
    // "YYYY-MM-DDTHH:MM:SSZ" or "YYYY-MM-DD HH:MM:SS": each field of its digits.
    const bool iso = text.size() == 20 && text[10] == 'T' && text[19] == 'Z';
    // The length is tested before the separators, so that the fixed positions lie within the text.
    if (!(iso || (text.size() == 19 && text[10] == ' ')) || text[4] != '-' || text[7] != '-' ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    std::array<std::int64_t, 6> fields{};
    constexpr std::array<std::pair<std::size_t, std::size_t>, 6> At = {
        {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}}};
    for (std::size_t f = 0; f < At.size(); ++f) {
        // Digits only, so a sign or a blank within a field refuses the whole text.
        const auto value = readWholeNumber(text.substr(At[f].first, At[f].second));
        if (!value) {
            return std::nullopt;
        }
        fields[f] = static_cast<std::int64_t>(*value);
    }
    const auto [year, month, day, hour, minute, second] = fields;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    constexpr std::array<std::int64_t, 12> MonthDays = {31, 28, 31, 30, 31, 30,
                                                        31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes MonthDays, so the order of these tests matters.
    // February has 29 days in 2000 but 28 in 2100, and a leap second, 60, is refused.
    if (year < 1970 || month < 1 || month > 12 || day < 1 ||
        day > MonthDays[static_cast<std::size_t>(month - 1)] + (month == 2 && leap ? 1 : 0) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const std::int64_t seconds =
        daysFromEpoch(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    // The last second that fits is 2106-02-07 06:28:15.
    if (seconds > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(seconds);
}

std::string duration(double seconds) {
    // Rounded before it is split, so that 59.6 gives "1:00" and not "0:60". Adding a half rounds
    // to the nearest only for a time that is not negative.
    const auto whole = static_cast<long long>(seconds + 0.5);
    return whole >= 3600 ? format("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60)
                         : format("%lld:%02lld", whole / 60, whole % 60);
}

std::optional<std::uint64_t> readWholeNumber(std::string_view text, std::uint64_t max) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests 10 * value + digit > max without computing it, as it could overflow. For a max of
        // 255 and a value of 25, the digit 5 passes (250 / 10 is 25) and 6 does not (249 / 10 is
        // 24). The first test keeps max - digit from wrapping below zero.
        if (digit > max || value > (max - digit) / 10) {
            return std::nullopt;
        }
        value = 10 * value + digit;
    }
    return value;
}

std::string commandText(const std::vector<std::string>& parts, std::size_t indent,
                        std::size_t width) {
    std::string text(indent, ' ');
    std::size_t column = indent;
    for (std::size_t w = 0; w < parts.size(); ++w) {
        const std::string& word = parts[w];
        // Room for the part, and for the backslash that a later part may need after it.
        const std::size_t needed = word.size() + (w + 1 < parts.size() ? 2 : 0);
        // With width 16 and indent 2, "tool" ends at column 6 and "--runs" fits (6 + 1 + 8 is 15),
        // but a last "500" would reach 17 and goes to the next line, four columns further in. A
        // part is never split, so one longer than the width overruns it.
        if (w > 0 && column + 1 + needed > width) {
            text += " \\\n" + std::string(indent + 4, ' ');
            column = indent + 4;
        } else if (w > 0) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
    }
    return text + "\n";
}

// The result is a view into the same characters and lives no longer than they do.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view Blanks = " \t\r\n";
    const std::size_t start = text.find_first_not_of(Blanks);
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(Blanks) - start + 1);
}

// Only spaces separate words, and the indent goes before every line but the first. Blanks at the
// end are dropped, and a text without words gives a lone line break.
std::string wrap(std::string_view text, std::size_t width, std::size_t indent) {
    std::string lines;
    std::size_t lineLength = 0;  // of the line being filled, indent included
    bool lineStarted = false;    // whether a word stands on it
    std::size_t at = 0;
    for (;;) {
        const std::size_t wordStart = text.find_first_not_of(' ', at);
        if (wordStart == std::string_view::npos) {
            break;
        }
        const std::size_t wordEnd = std::min(text.find(' ', wordStart), text.size());
        const std::size_t wordLength = wordEnd - wordStart;
        // The blanks before a word stay as they are, except where the line breaks.
        std::size_t gap = wordStart - at;
        // The first word never breaks the line, so a word longer than the width stands on a line
        // of its own without an empty one before it.
        if (lineStarted && lineLength + gap + wordLength > width) {
            lines += '\n';
            lines.append(indent, ' ');
            lineLength = indent;
            gap = 0;
        }
        lines.append(gap, ' ');
        lines.append(text, wordStart, wordLength);
        lineLength += gap + wordLength;
        lineStarted = true;
        at = wordEnd;
    }
    return lines + '\n';
}

// Prefers to break between phrases: one that does not fit in the rest of the line starts a new
// one, and is broken inside only if it is too long for that too. At width 20, phrases of 16 and 11
// characters take two lines, since 16 + 1 + 11 is 28.
std::string wrapPhrases(std::span<const std::string_view> phrases, std::size_t width,
                        std::size_t indent) {
    std::string lines;
    std::size_t lineLength = 0;  // of the line being filled, indent included
    bool lineStarted = false;    // whether a phrase stands on it
    for (const std::string_view phrase : phrases) {
        if (phrase.empty()) {
            continue;
        }
        if (lineStarted && lineLength + 1 + phrase.size() <= width) {
            lines += ' ';
            lines += phrase;
            lineLength += 1 + phrase.size();
            continue;
        }
        if (lineStarted) {
            lines += '\n';
            lines.append(indent, ' ');
            lineLength = indent;
        }
        // Broken as if it stood after the indent, which is already in place.
        const std::string broken =
            wrap(std::string(lineLength, ' ') + std::string(phrase), width, indent);
        // Cuts off the blanks that stood in for the indent and the line break that wrap adds at
        // the end.
        const std::string_view body =
            std::string_view(broken).substr(lineLength, broken.size() - 1 - lineLength);
        lines += body;
        const std::size_t lastBreak = body.rfind('\n');
        // After a break inside the phrase, the last piece already includes its indent, so its size
        // is the whole line length and the next phrase may join it.
        lineLength = lastBreak == std::string_view::npos ? lineLength + body.size()
                                                         : body.size() - lastBreak - 1;
        lineStarted = true;
    }
    return lines + '\n';
}

std::string wrapPhrases(std::initializer_list<std::string_view> phrases, std::size_t width) {
    return wrapPhrases(std::span(phrases.begin(), phrases.size()), width);
}

namespace {

// The length of the UTF-8 sequence at the start of `text` when it encodes a character that
// a terminal shows as itself: not a control (C1, U+0080 to U+009F), not a mark that changes
// how the text around it shows (the invisible spaces and joiners, the line and paragraph
// separators, the marks and overrides of direction, the byte order mark), and not an
// overlong form, a surrogate or past U+10FFFF. 0 for anything else.
std::size_t shownCharacter(std::string_view text) {
    // The text must not be empty. Lead bytes 0x80 to 0xc1 get length 0: they are continuation
    // bytes or could only start an overlong form.
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || text.size() < length) {
        return 0;
    }
    // Keeps the payload bits of the lead byte: five, four or three for a length of 2, 3 or 4. The
    // bytes c3 a9 give 3, then 3 * 64 + 0x29, which is U+00E9.
    std::uint32_t point = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xc0) != 0x80) {
            return 0;
        }
        point = (point << 6) | (next & 0x3f);
    }
    // Indexed by length: a smaller code point would have fitted in a shorter sequence, as e0 80 80
    // does, which decodes to 0.
    constexpr std::uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool hidden = (point >= 0x80 && point <= 0x9f) || (point >= 0x200b && point <= 0x200f) ||
                        (point >= 0x2028 && point <= 0x202e) ||
                        (point >= 0x2060 && point <= 0x2069) || point == 0xfeff;
    if (point < Smallest[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff ||
        hidden) {
        return 0;
    }
    return length;
}

}  // namespace

// Bytes that form no shown character are escaped one at a time, and reading resumes at the very
// next byte: c2 85, a control, becomes \xc2\x85.
std::string printable(std::string_view text) {
    std::string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            if (const std::size_t length = shownCharacter(text.substr(at)); length > 0) {
                shown.append(text, at, length);
                // The loop's own step passes the last byte of the sequence.
                at += length - 1;
                continue;
            }
        }
        switch (byte) {
            case '\x1b':
                shown += "\\e";
                break;
            case '\n':
                shown += "\\n";
                break;
            case '\t':
                shown += "\\t";
                break;
            case '\r':
                shown += "\\r";
                break;
            default:
                if (byte >= 0x20 && byte < 0x7f) {
                    shown += c;
                } else {
                    shown += format("\\x%02x", byte);
                }
        }
    }
    return shown;
}

std::string quoted(std::string_view text) {
    std::string shown = "'";
    shown += printable(text);
    shown += '\'';
    return shown;
}

}  // namespace ttt::cli
