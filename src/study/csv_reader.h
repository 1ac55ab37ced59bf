#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "study/csv.h"

namespace ttt::study {

// A CSV file that cannot be summarized: the message names the file, the line and the fault,
// "runs.csv:12: block 3 where block 2 was due".
class CsvFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The rows of a CSV file that study --csv wrote, read one at a time in bounded memory, each
// checked on its own: the header, the number of fields, and every field a whole number
// within its range (or a setting's word). A number may have leading zeros. A final line
// without a line end is read, and so are CRLF line ends. A well-formed row that the buffer
// holds whole is read in one pass over its bytes; any other row line by line, the careful
// way, which names what is wrong.
class CsvReader {
public:
    // A row with the line it stands on.
    struct Row {
        CsvRow fields;
        std::uint64_t line = 0;
    };

    // The most bytes that one read takes from the file.
    static constexpr std::size_t ReadSize = 1 << 16;

    // Opens `path`, or standard input for "-", to read it `readSize` bytes at a time at
    // most, and reads its header. Throws CsvFault.
    explicit CsvReader(const std::string& path, std::size_t readSize = ReadSize);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // The next row into row(); false at the end of the file. A line that repeats the header
    // (files joined by cat) is passed over. Throws CsvFault.
    bool nextRow();
    // The row last read.
    const Row& row() const { return row_; }
    // The number of the last line read.
    std::uint64_t line() const { return line_; }

    // The fault at `line`: "name:line: problem". Throws CsvFault.
    [[noreturn]] void fail(std::uint64_t line, const std::string& problem) const;

    // How messages name the file.
    const std::string& name() const { return name_; }
    // Whether its rows hold the quality figures of a study of --quality.
    bool quality() const { return quality_; }
    // Which columns it has: whether its rows name their settings and their study.
    CsvFormat csvFormat() const { return format_; }
    // Whether the file can be read again from its start: a regular file, not a pipe.
    bool rereadable() const { return rereadable_; }
    // The file's identity, whatever the name it was given by.
    std::pair<dev_t, ino_t> identity() const { return identity_; }

private:
    // The next line, without its line end, or none at the end of the file.
    std::optional<std::string_view> nextLine();
    // The fields of a well-formed row from `at` on into row_, read in one pass over its
    // bytes, up to `end` at most, where a byte that is no digit stands: where they end, or
    // none for any other row, which fieldsOf then reads, naming what is wrong.
    const char* readFields(const char* at, const char* end);
    void fieldsOf(std::string_view line, Row& row) const;

    std::string name_;
    std::string header_;  // the header line, without its line end
    // How a row is read, made once from the header: its columns one by one, but for the
    // columns whose bytes mostly repeat from row to row, read as one. Those are a run's start
    // second and pool size, and its settings, if the file has them: the same bytes as those
    // last read are the same fields, which row_ still holds.
    struct Step {
        const CsvColumn* column = nullptr;  // the first, of columns_
        std::size_t columns = 1;            // more for repeating columns
        // A whole number that may not be empty, read the plainest way.
        bool whole = false;
        // Of repeating columns: their bytes last read, without the comma after them.
        std::string text;
    };
    std::vector<Step> steps_;
    bool quality_ = false;
    CsvFormat format_ = CurrentFormat;
    std::vector<CsvColumn> columns_;
    bool rereadable_ = false;
    std::pair<dev_t, ino_t> identity_{};
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    std::size_t readSize_ = ReadSize;
    std::vector<char> buffer_;  // the bytes read, and a line end after them
    std::size_t start_ = 0;     // of the unread part of the buffer
    std::size_t end_ = 0;
    bool atEnd_ = false;
    std::uint64_t line_ = 0;
    Row row_;  // the row last read
};

}  // namespace ttt::study
