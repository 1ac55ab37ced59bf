#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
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
// losses, 10 games a block, the percentage that the program shows for them, cycles that
// grow). A final line without a line end is read, and so are CRLF line ends.
class RunReader {
public:
    // Opens `path`, or standard input for "-". Throws CsvFault.
    explicit RunReader(const std::string& path);
    ~RunReader();
    RunReader(const RunReader&) = delete;
    RunReader& operator=(const RunReader&) = delete;

    // The file's next run, or none at its end. `blocks` is the number of blocks that every
    // run must have, or 0 while none is known. A file without runs is a fault. Throws
    // CsvFault.
    std::optional<RunRecord> nextRun(std::int32_t blocks);

    // Where the run last returned begins, for messages about it: "runs.csv:2".
    const std::string& runPlace() const { return runPlace_; }
    // The rows of runs read so far.
    std::uint64_t rows() const { return rows_; }
    // How messages name the file.
    const std::string& name() const { return name_; }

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
    // The next row of a run, checked on its own, or none at the end.
    std::optional<Row> nextRow();

    std::string name_;
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    std::vector<char> buffer_;
    std::size_t start_ = 0;  // of the unread part of the buffer
    std::size_t end_ = 0;
    bool atEnd_ = false;
    std::uint64_t line_ = 0;
    std::uint64_t rows_ = 0;
    std::optional<Row> pending_;  // the first row of the next run, read ahead
    std::optional<std::uint32_t> lastSecond_;
    std::string runPlace_;
};

// The runs of several files, in start-second order across the files: each file's next run
// stands ready, and the earliest of them goes next. The first run read fixes the number of
// blocks that every run must have.
class MergedRuns {
public:
    // Opens every file. Throws CsvFault.
    explicit MergedRuns(const std::vector<std::string>& paths);

    // The next run of all, or none when every file is read. A start second in two files is
    // a fault. Throws CsvFault.
    std::optional<RunRecord> next();

    std::int32_t blocks() const { return blocks_; }
    // The rows of runs read so far, in all files.
    std::uint64_t rows() const;

private:
    void advance(std::size_t file);

    std::vector<std::unique_ptr<RunReader>> readers_;
    std::vector<std::optional<RunRecord>> next_;
    std::int32_t blocks_ = 0;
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
