#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "study/coverage.h"
#include "study/csv.h"
#include "study/csv_reader.h"
#include "study/report.h"
#include "study/statistics.h"
#include "study/study.h"

namespace ttt::study {

// The runs of a CSV file that study --csv wrote, read one whole run at a time in bounded
// memory from its rows (see CsvReader, which checks each row on its own). A run is checked
// as a whole: its blocks from 1 in order, its seconds increasing from run to run, and
// figures that agree with each other (the running total of the losses, 10 games a block,
// the percentage that the program shows for them, cycles within what the training gives
// each block, a pool that its attempts can make, and quality figures that add up).
class RunReader {
public:
    // The blocks that every run must have, as the first run of all gave them, and where
    // that run begins; no blocks while no run is known.
    struct FirstRun {
        std::int32_t blocks = 0;
        std::string place;
    };

    // Whether a file's runs must come in the order of their seconds, as those of one study
    // do, or may come in any order, as in files of several studies joined.
    enum class Order { BySecond, Any };

    // Opens `path`, or standard input for "-", to read it `readSize` bytes at a time at
    // most. Throws CsvFault.
    explicit RunReader(const std::string& path, Order order = Order::BySecond,
                       std::size_t readSize = CsvReader::ReadSize)
        : rows_(path, readSize), order_(order) {}

    // The file's next run, or none at its end. A file without runs is a fault. Throws
    // CsvFault.
    std::optional<RunRecord> nextRun(const FirstRun& first);

    // Where the run last returned begins, for messages about it: "runs.csv:2".
    std::string runPlace() const { return name() + ":" + std::to_string(runLine_); }
    // The rows of runs read so far.
    std::uint64_t rows() const { return runRows_; }
    const std::string& name() const { return rows_.name(); }
    bool quality() const { return rows_.quality(); }
    CsvFormat csvFormat() const { return rows_.csvFormat(); }
    bool rereadable() const { return rows_.rereadable(); }
    std::pair<dev_t, ino_t> identity() const { return rows_.identity(); }

private:
    CsvReader rows_;
    Order order_;
    std::uint64_t runRows_ = 0;
    bool rowAhead_ = false;  // whether the reader's row is the first of the next run, read ahead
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
    // The runs missing from the studies of the runs read so far.
    Completeness completeness() const { return coverage_.completeness(); }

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
    StudyCoverage coverage_;
};

// What the runs of studies' CSV files add up to: their statistics, which runs they are
// (their seconds in how many stretches), how many rows were read, and which runs of their
// studies are missing.
struct StudiesRead {
    StudyStatistics statistics;
    RunsStudied runs;
    std::uint64_t rows = 0;
    Completeness completeness;
};

// Reads every run of the files, "-" for standard input, in bounded memory. Throws CsvFault.
StudiesRead readStudies(const std::vector<std::string>& paths);

}  // namespace ttt::study
