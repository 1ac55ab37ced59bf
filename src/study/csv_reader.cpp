#include "study/csv_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/format.h"

namespace ttt::study {

using cli::countOf;
using cli::format;
using cli::printable;
using cli::quoted;

namespace {

// No line that study writes comes near this; a longer one is a fault, so that the memory
// stays bounded whatever the file holds.
constexpr std::size_t LongestLine = 1024;

std::string withoutLineEnd(std::string_view header) {
    return std::string(header.substr(0, header.size() - 1));
}

// A field as a message shows it, escaped, and cut short if long, so that the message
// stays within a line.
std::string shown(std::string_view text) {
    constexpr std::size_t Longest = 24;
    return text.size() <= Longest ? printable(text)
                                  : printable(text.substr(0, Longest - 4)) + "..." +
                                        format(" (%zu characters)", text.size());
}

// Whether the `length` bytes at `a` and at `b` are the same: by words of eight when there
// are as many, the last word overlapping the one before.
bool sameBytes(const char* a, const char* b, std::size_t length) {
    if (length < sizeof(std::uint64_t)) {
        return std::memcmp(a, b, length) == 0;
    }
    const auto difference = [&](std::size_t at) {
        std::uint64_t first = 0;
        std::uint64_t second = 0;
        std::memcpy(&first, a + at, sizeof first);
        std::memcpy(&second, b + at, sizeof second);
        return first ^ second;
    };
    std::uint64_t differences = difference(length - sizeof(std::uint64_t));
    for (std::size_t at = 0; at + sizeof(std::uint64_t) < length; at += sizeof(std::uint64_t)) {
        differences |= difference(at);
    }
    return differences == 0;
}

}  // namespace

CsvReader::CsvReader(const std::string& path, std::size_t readSize)
    : name_(path == "-" ? "standard input" : printable(path)),
      readSize_(readSize),
      buffer_(readSize + LongestLine + 1) {
    if (path == "-") {
        descriptor_ = STDIN_FILENO;
    } else {
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ownsDescriptor_ = descriptor_ >= 0;
    }
    struct stat status {};
    const int error = descriptor_ < 0                      ? errno
                      : ::fstat(descriptor_, &status) != 0 ? errno
                      : S_ISDIR(status.st_mode)            ? EISDIR
                                                           : 0;
    if (error != 0) {
        throw CsvFault("cannot read " + quoted(path) + ": " + std::strerror(error));
    }
    // Standard input is read once, whatever it is: another reader would find it read.
    rereadable_ = path != "-" && S_ISREG(status.st_mode);
    identity_ = {status.st_dev, status.st_ino};
    const std::optional<std::string_view> header = nextLine();
    if (!header) {
        throw CsvFault(name_ + ": the file is empty");
    }
    // The header of any age, with or without the quality columns.
    bool known = false;
    for (const CsvFormat format : {CsvFormat::Study, CsvFormat::Settings, CsvFormat::Report}) {
        for (const bool quality : {false, true}) {
            if (!known && *header == withoutLineEnd(csvHeader(quality, format))) {
                known = true;
                header_ = *header;
                quality_ = quality;
                format_ = format;
                columns_ = fileColumns(quality, format);
            }
        }
    }
    if (!known) {
        fail(line_, "the header is not the one that study --csv writes");
    }
    // The rows of a run share its first two columns, its start second and pool size, and
    // its settings and study, if the file has them.
    constexpr std::size_t RunColumns = 2;
    const std::size_t settingsFrom =
        format_ == CsvFormat::Report ? columns_.size() : ReportColumns.size();
    const std::size_t settingsColumns =
        SettingsColumns.size() + (format_ == CsvFormat::Study ? StudyColumns.size() : 0);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const CsvColumn& column = columns_[c];
        const std::size_t repeating = c == 0 ? RunColumns : c == settingsFrom ? settingsColumns : 1;
        steps_.push_back({.column = &column,
                          .columns = repeating,
                          .whole = repeating == 1 && column.words == nullptr &&
                                   column.decimals == 0 && !column.mayBeEmpty,
                          .text = {}});
        c += repeating - 1;
    }
}

CsvReader::~CsvReader() {
    if (ownsDescriptor_) {
        ::close(descriptor_);
    }
}

void CsvReader::fail(std::uint64_t line, const std::string& problem) const {
    throw CsvFault(name_ + ":" + std::to_string(line) + ": " + problem);
}

std::optional<std::string_view> CsvReader::nextLine() {
    for (;;) {
        const char* const from = buffer_.data() + start_;
        if (const void* found = std::memchr(from, '\n', end_ - start_)) {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - from);
            if (length > LongestLine) {
                fail(line_ + 1, "a line longer than " + std::to_string(LongestLine) + " bytes");
            }
            start_ += length + 1;
            ++line_;
            std::string_view line(from, length);
            return line.ends_with('\r') ? line.substr(0, length - 1) : line;
        }
        if (atEnd_) {
            if (start_ == end_) {
                return std::nullopt;
            }
            // The last line has no line end.
            std::string_view line(from, end_ - start_);
            start_ = end_;
            ++line_;
            return line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
        }
        if (end_ - start_ > LongestLine) {
            fail(line_ + 1, "a line longer than " + std::to_string(LongestLine) + " bytes");
        }
        std::memmove(buffer_.data(), from, end_ - start_);
        end_ -= start_;
        start_ = 0;
        ssize_t got = 0;
        do {
            got = ::read(descriptor_, buffer_.data() + end_,
                         std::min(readSize_, buffer_.size() - 1 - end_));
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            throw CsvFault("cannot read " + name_ + ": " + std::strerror(errno));
        }
        end_ += static_cast<std::size_t>(got);
        atEnd_ = got == 0;
        // A line end after the bytes read, so that every line is followed by one.
        buffer_[end_] = '\n';
    }
}

bool CsvReader::nextRow() {
    // A well-formed row that the buffer holds whole is read in one pass over its bytes, which
    // finds its end as it goes.
    const char* const from = buffer_.data() + start_;
    const char* const limit = buffer_.data() + end_;
    if (const char* fieldsEnd = readFields(from, limit);
        fieldsEnd != nullptr && fieldsEnd - from < static_cast<std::ptrdiff_t>(LongestLine)) {
        if (*fieldsEnd == '\r') {
            ++fieldsEnd;
        }
        // A line end, or the end of the file after its last line.
        if (fieldsEnd < limit ? *fieldsEnd == '\n' : atEnd_) {
            start_ = static_cast<std::size_t>(fieldsEnd - buffer_.data()) + (fieldsEnd < limit);
            row_.line = ++line_;
            return true;
        }
    }
    // Any other row, and one that the buffer holds only in part, line by line.
    std::optional<std::string_view> line = nextLine();
    while (line && *line == header_) {
        line = nextLine();
    }
    if (!line) {
        return false;
    }
    row_.line = line_;
    const char* const end = line->data() + line->size();
    if (readFields(line->data(), end) != end) {
        fieldsOf(*line, row_);
        // The repeating columns now hold what the careful reading found.
        for (Step& step : steps_) {
            step.text.clear();
        }
    }
    return true;
}

const char* CsvReader::readFields(const char* at, const char* end) {
    CsvRow& fields = row_.fields;
    // The digits from `at` on, into `value`; how many there were. The byte at `end` is never
    // a digit.
    const auto digitsInto = [&](std::uint64_t& value) {
        const char* const from = at;
        for (;; ++at) {
            const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*at)) - '0';
            if (digit > 9) {
                break;
            }
            value = value * 10 + digit;
        }
        return static_cast<std::size_t>(at - from);
    };
    // A field, whatever its column; eighteen digits at most stay exact, and a longer number
    // is read the careful way.
    const auto readField = [&](const CsvColumn& column) {
        if (column.words != nullptr) {
            const char* const comma = std::find(at, end, ',');
            const std::optional<std::int32_t> word = column.words->valueOfWord(
                std::string_view(at, static_cast<std::size_t>(comma - at)), NameSource::File);
            if (!word) {
                return false;
            }
            setValue(fields, column, static_cast<std::uint64_t>(*word));
            at = comma;
            return true;
        }
        std::uint64_t value = 0;
        std::size_t digits = digitsInto(value);
        // A number with decimals has exactly that many after a point behind a digit.
        if (column.decimals > 0 && digits > 0) {
            if (*at != '.') {
                return false;
            }
            ++at;
            const std::size_t after = digitsInto(value);
            if (after != static_cast<std::size_t>(column.decimals)) {
                return false;
            }
            digits += after;
        }
        if (digits == 0 ? !column.mayBeEmpty
                        : digits > 18 || value < column.min || value > column.max) {
            return false;
        }
        setValue(fields, column, value);
        return true;
    };
    // Whether the bytes of repeating columns are the same as those last read, and then end
    // a field.
    const auto sameAsLastRead = [&](const Step& step) {
        const std::size_t length = step.text.size();
        return length > 0 && static_cast<std::size_t>(end - at) >= length &&
               sameBytes(at, step.text.data(), length) &&
               (at[length] == ',' || at[length] == '\r' || at[length] == '\n');
    };
    for (Step& step : steps_) {
        if (step.whole) {
            const CsvColumn& column = *step.column;
            std::uint64_t value = 0;
            const std::size_t digits = digitsInto(value);
            if (digits == 0 || digits > 18 || value < column.min || value > column.max) {
                return nullptr;
            }
            setValue(fields, column, value);
        } else if (sameAsLastRead(step)) {
            at += step.text.size();
        } else {
            // Their bytes are known again only once all the columns are read.
            step.text.clear();
            const char* const begin = at;
            for (std::size_t c = 0; c < step.columns; ++c) {
                if (c > 0) {
                    if (*at != ',') {
                        return nullptr;
                    }
                    ++at;
                }
                if (!readField(step.column[c])) {
                    return nullptr;
                }
            }
            if (step.columns > 1) {
                step.text.assign(begin, at);
            }
        }
        // Every field but the last has a comma after it.
        if (*at != ',') {
            return &step == &steps_.back() ? at : nullptr;
        }
        ++at;
    }
    return nullptr;
}

void CsvReader::fieldsOf(std::string_view line, Row& row) const {
    const auto fields = static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')) + 1;
    if (fields != columns_.size()) {
        fail(row.line, countOf(fields, "field") + format(" where a row has %zu", columns_.size()));
    }
    std::size_t at = 0;
    for (const CsvColumn& column : columns_) {
        const std::size_t comma = std::min(line.find(',', at), line.size());
        const std::string_view text = line.substr(at, comma - at);
        at = comma + 1;
        if (text.empty() && column.mayBeEmpty) {
            setValue(row.fields, column, 0);
            continue;
        }
        if (column.words != nullptr) {
            const std::optional<std::int32_t> word =
                column.words->valueOfWord(text, NameSource::File);
            if (!word) {
                fail(row.line, std::string(column.name) + " is not " +
                                   std::string(column.words->words) + ": '" + shown(text) + "'");
            }
            setValue(row.fields, column, static_cast<std::uint64_t>(*word));
            continue;
        }
        // A number with decimals has exactly that many after its point; its value counts
        // those parts, "43.1" 431.
        std::string whole(text);
        if (column.decimals > 0) {
            const std::size_t point = whole.find('.');
            const bool placed =
                point != std::string::npos && point > 0 &&
                whole.size() - point - 1 == static_cast<std::size_t>(column.decimals);
            // Without its point, or with another number of decimals, it is no such number.
            whole = placed ? whole.erase(point, 1) : std::string("-");
        }
        if (whole.empty() || whole.find_first_not_of("0123456789") != std::string::npos) {
            fail(row.line, std::string(column.name) +
                               (column.decimals > 0 ? " is not a number with one decimal: '"
                                                    : " is not a whole number: '") +
                               shown(text) + "'");
        }
        // A number too large to read lies outside every column's range.
        const std::optional<std::uint64_t> value = cli::readWholeNumber(whole, column.max);
        if (!value || *value < column.min) {
            CsvRow lowest;
            CsvRow highest;
            setValue(lowest, column, column.min);
            setValue(highest, column, column.max);
            const std::vector<CsvColumn> alone = {column};
            fail(row.line, std::string(column.name) + " " + shown(text) + " lies outside " +
                               csvFields(alone, lowest) + " to " + csvFields(alone, highest));
        }
        setValue(row.fields, column, *value);
    }
}

}  // namespace ttt::study
