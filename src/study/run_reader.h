#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "study/csv.h"
#include "study/report.h"
#include "study/statistics.h"
#include "study/study.h"

namespace ttt::study {

// A CSV file that cannot be summarized: the message names the file, the line and the fault,
// "runs.csv:12: block 3 where block 2 was due".
class CsvFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The runs of a CSV file that study --csv wrote, read one whole run at a time in bounded
// memory. Every row is checked: the header, the number of fields, every field a whole
// number within its range, the blocks of a run from 1 in order, its seconds increasing
// from run to run, and figures that agree with each other (the running total of the
// losses, 10 games a block, the percentage that the program shows for them, cycles within
// what the training gives each block). A number may have leading zeros. A final line
// without a line end is read, and so are CRLF line ends.
class RunReader {
public:
    // The blocks that every run must have, as the first run of all gave them, and where
    // that run begins; no blocks while no run is known.
    struct FirstRun {
        std::int32_t blocks = 0;
        std::string place;
    };

    // The most bytes that one read takes from the file.
    static constexpr std::size_t ReadSize = 1 << 16;

    // Opens `path`, or standard input for "-", to read it `readSize` bytes at a time at
    // most. Throws CsvFault.
    explicit RunReader(const std::string& path, std::size_t readSize = ReadSize);
    ~RunReader();
    RunReader(const RunReader&) = delete;
    RunReader& operator=(const RunReader&) = delete;

    // The file's next run, or none at its end. A file without runs is a fault. Throws
    // CsvFault.
    std::optional<RunRecord> nextRun(const FirstRun& first);

    // Where the run last returned begins, for messages about it: "runs.csv:2".
    std::string runPlace() const { return name_ + ":" + std::to_string(runLine_); }
    // The rows of runs read so far.
    std::uint64_t rows() const { return rows_; }
    // How messages name the file.
    const std::string& name() const { return name_; }
    // Whether its rows hold the quality figures of a study of --quality.
    bool quality() const { return quality_; }
    // Whether the file can be read again from its start: a regular file, not a pipe.
    bool rereadable() const { return rereadable_; }
    // The file's identity, whatever the name it was given by.
    std::pair<dev_t, ino_t> identity() const { return identity_; }

private:
    // A row of a run with the line it stands on.
    struct Row {
        CsvRow fields;
        std::uint64_t line = 0;
    };

    // The fault at `line`: "name:line: problem".
    [[noreturn]] void fail(std::uint64_t line, const std::string& problem) const;

    // The next line, without its line end, or none at the end of the file.
    std::optional<std::string_view> nextLine();
    // The next row of a run into row_, checked on its own; false at the end.
    bool nextRow();
    // The fields of a well-formed row from `at` on into row_, read in one pass over its
    // bytes, up to `end` at most, where a byte that is no digit stands: where they end, or
    // none for any other row, which fieldsOf then reads, naming what is wrong.
    const char* readFields(const char* at, const char* end);
    void fieldsOf(std::string_view line, Row& row) const;

    std::string name_;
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
    std::uint64_t rows_ = 0;
    Row row_;                // the row last read
    bool rowAhead_ = false;  // whether row_ holds the first row of the next run, read ahead
    std::optional<std::uint32_t> lastSecond_;
    std::uint64_t runLine_ = 0;  // where the run last returned begins
};

// Refuses a file whose rows differ from the first file's in holding the quality figures:
// "'b.csv' has quality figures, but 'a.csv' has not". Throws CsvFault.
void checkSameQuality(const RunReader& file, const std::string& firstName, bool firstQuality);

// The runs of several files, in start-second order across the files. The first run of the
// first file fixes the number of blocks that every run must have, and the settings: runs
// of different settings are faults, as they are no one study. A file is read from its
// first run's second on, and closed at its end, so that the files of a study split into
// many shards, whose seconds do not overlap, are read one or two at a time: within the
// limit of open files and in bounded memory however many there are. Only files whose
// seconds overlap stay open together (at most MostOpen of them).
class MergedRuns {
public:
    static constexpr std::size_t MostOpen = 256;

    // Looks at every file's first run. A file given twice, under any names, is a fault.
    // Throws CsvFault.
    explicit MergedRuns(const std::vector<std::string>& paths);

    // The next run of all, or none when every file is read. A start second in two files is
    // a fault. Throws CsvFault.
    std::optional<RunRecord> next();

    std::int32_t blocks() const { return first_.blocks; }
    // Whether the files hold the quality figures: all of them or none.
    bool quality() const { return quality_; }
    // The rows of runs read so far, in all files.
    std::uint64_t rows() const;

private:
    // A file not yet read from its start: its first run's second, and the reader that found
    // it, kept open only for a file that cannot be read again (a pipe).
    struct Waiting {
        std::string path;
        std::uint32_t second = 0;
        std::unique_ptr<RunReader> reader;
        std::optional<RunRecord> run;
    };
    // A file being read, with its next run.
    struct Open {
        std::unique_ptr<RunReader> reader;
        std::optional<RunRecord> run;
    };

    void open(Waiting& waiting);

    RunReader::FirstRun first_;
    TrainingSettings settings_;  // of the first run, which every run must share
    bool quality_ = false;
    std::vector<Waiting> waiting_;  // by first second, the earliest last
    std::vector<Open> open_;
    std::uint64_t rowsOfClosed_ = 0;
};

// What the runs of studies' CSV files add up to: their statistics, which runs they are
// (their seconds in how many stretches), and how many rows were read.
struct StudiesRead {
    StudyStatistics statistics;
    RunsStudied runs;
    std::uint64_t rows = 0;
};

// Reads every run of the files, "-" for standard input, in bounded memory. Throws CsvFault.
StudiesRead readStudies(const std::vector<std::string>& paths);

}  // namespace ttt::study
