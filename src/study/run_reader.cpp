/*
 * Turns the rows of study CSV files into whole, checked runs, merges the files into one sequence
 * by start second, and folds that sequence into statistics. readStudies pulls each run from
 * MergedRuns, which pulls it from a RunReader per file, and that reads one row past a run to learn
 * where it ends. The first run of the first file fixes the block count and the settings, and its
 * file fixes whether quality figures are present; what follows is held to them. A broken rule ends
 * the reading with a CsvFault.
 */
#include "study/run_reader.h"

#include <algorithm>
#include <utility>

#include "cli/format.h"
#include "driver/training.h"
#include "study/report.h"
#include "subjects/subject_pool.h"

namespace ttt::study {

using cli::countOf;
using cli::format;
using cli::quoted;

// Starts on the row that the call before read ahead, if there is one, and goes on until a row has
// another second or the file ends. While first.blocks is 0 the number of blocks is left open,
// which is how the very first run can set it.
std::optional<RunRecord> RunReader::nextRun(const FirstRun& first) {
    const std::int32_t blocks = first.blocks;
    // "the first run, on line 2, has 3 blocks", or "..., a.csv:2, ..." in another file.
    const auto firstRun = [&] {
        const std::string here = name() + ":";
        const std::string place = first.place.starts_with(here)
                                      ? "on line " + first.place.substr(here.size())
                                      : first.place;
        return "the first run, " + place + ", has " +
               countOf(static_cast<std::uint64_t>(blocks), "block");
    };
    const auto fail = [&](std::uint64_t line, const std::string& problem) {
        rows_.fail(line, problem);
    };
    if (!rowAhead_ && !rows_.nextRow()) {
        // Each run sets lastSecond_, so its absence tells a file without runs from the plain end
        // of one that has been read.
        if (!lastSecond_) {
            fail(rows_.line(), "the file holds no runs");
        }
        return std::nullopt;
    }
    rowAhead_ = false;
    // The row being checked, which each next row replaces.
    const CsvReader::Row& row = rows_.row();
    const std::uint32_t second = row.fields.second;
    // An equal second needs no test here: neighbouring rows of one second are taken as one run,
    // and the loop below faults when block 1 comes again.
    if (order_ == Order::BySecond && lastSecond_ && second < *lastSecond_) {
        fail(row.line, format("start second %u is out of order after %u", second, *lastSecond_));
    }
    lastSecond_ = second;
    runLine_ = row.line;
    // Copied, as `row` changes under the loop below while these must stay those of the run's first
    // row.
    const TrainingSettings settings = row.fields.settings;
    const StudyIdentity study = row.fields.study;
    if (study.known()) {
        // The lower bound is tested first because the unsigned difference would wrap below it. A
        // study of 10 runs from 100 holds 100 to 109: 109 gives 9 and passes, 110 gives 10 and
        // fails.
        if (second < study.first || second - study.first >= study.runs) {
            fail(row.line, format("start second %u lies outside the study of %u runs from %u",
                                  second, study.runs, study.first));
        }
        // Added in 64 bits, so that a sum past 32 bits cannot wrap round and pass as a small
        // second.
        if (std::uint64_t{study.first} + study.runs - 1 > LastSecond) {
            fail(row.line,
                 format("the study of %u runs from %u ends past ", study.runs, study.first) +
                     std::to_string(LastSecond));
        }
        // With no more shards than runs, each shard holds at least one run, as planStudy demands
        // too.
        if (study.shards > study.runs) {
            fail(row.line, format("study_shards %u, more than the study's %u runs", study.shards,
                                  study.runs));
        }
    }
    RunRecord run{.second = second,
                  .subjects = row.fields.subjects,
                  .settings = settings,
                  .study = study,
                  .blocks = {},
                  .quality = {}};
    // Every run after the first has its blocks.
    run.blocks.reserve(static_cast<std::size_t>(blocks));
    run.quality.reserve(rows_.quality() ? static_cast<std::size_t>(blocks) : 0);
    std::int32_t totalLosses = 0;
    std::uint64_t lastLine = row.line;
    do {
        const CsvRow& field = row.fields;
        const std::uint64_t line = row.line;
        const std::int32_t block = field.block;
        const auto due = static_cast<std::int32_t>(run.blocks.size()) + 1;
        // Tested before the general rule to give the clearer message: blocks 1, 2, 1 are a second
        // that appears again, while blocks 1, 3 are block 3 where block 2 was due.
        if (block == 1 && due > 1) {
            fail(line, format("start second %u appears again", second));
        }
        if (block != due) {
            fail(line, format("block %d where block %d was due", block, due));
        }
        // Catches a run that is too long at its first surplus row; one that is too short shows
        // only after the loop.
        if (blocks > 0 && block > blocks) {
            fail(line, format("block %d, but ", block) + firstRun());
        }
        if (field.subjects != run.subjects) {
            fail(line,
                 format("subjects %u, but the run began with %u", field.subjects, run.subjects));
        }
        if (field.settings != settings) {
            const std::string began = settingsText(settings);
            fail(line, settingsNamed(field.settings) + ", but the run began with " +
                           (began.empty() ? "the program's" : began));
        }
        if (field.study != study) {
            fail(line, format("the study of %u runs from %u in %u shards, but the run began "
                              "with that of %u runs from %u in %u",
                              field.study.runs, field.study.first, field.study.shards, study.runs,
                              study.first, study.shards));
        }
        if (field.subjects > poolCapacity(settings.attempts)) {
            fail(line, format("subjects %u, but %d attempts make at most %zu", field.subjects,
                              settings.attempts, poolCapacity(settings.attempts)));
        }
        const BlockReport& report = field.report;
        totalLosses += report.blockLosses;
        // The row's own running total must match the sum kept here: block losses of 3, 0 and 2
        // need totals of 3, 3 and 5.
        if (report.totalLosses != totalLosses) {
            fail(line, format("total_losses %d, but the block losses add up to %d",
                              report.totalLosses, totalLosses));
        }
        if (report.totalGames != TestBlockGames * block) {
            fail(line, format("total_games %d, but %d blocks make %d games", report.totalGames,
                              block, TestBlockGames * block));
        }
        // Computed anew from the two totals just checked, with the function that does the
        // program's rounding, so the file's figure must match exactly.
        const std::int32_t percent = percentNotLost(report.totalLosses, report.totalGames);
        if (report.percentNotLost != percent) {
            fail(line,
                 format("percent_not_lost %d, but %d losses in %d games show %d",
                        report.percentNotLost, report.totalLosses, report.totalGames, percent));
        }
        const CycleRange cycles = blockCloseCycles(block, settings.interval);
        // Both ends of the range are allowed; it depends on the block and on the run's interval
        // setting.
        if (report.cycles < cycles.min || report.cycles > cycles.max) {
            fail(line, format("cycles %d, but block %d closes in cycle %d to %d", report.cycles,
                              block, cycles.min, cycles.max));
        }
        run.blocks.push_back(report);
        if (rows_.quality()) {
            const Quality& figures = field.quality;
            if (figures.missedWins + figures.thrownDraws > figures.reached) {
                fail(line, format("missed_wins %u and thrown_draws %u, more than the %u "
                                  "positions reached",
                                  figures.missedWins, figures.thrownDraws, figures.reached));
            }
            // Each share is rounded to a tenth, so together they may miss 100 by a tenth.
            const std::int32_t sum = figures.randomWin + figures.randomDraw + figures.randomLoss;
            // The figures are in tenths of a percent: three shares of 33.3 make 999 and pass,
            // while 998 fails and is shown as 99.8.
            if (sum < 999 || sum > 1001) {
                fail(line, format("random_win, random_draw and random_loss add up to %d.%d, "
                                  "not 100.0",
                                  sum / 10, sum % 10));
            }
            run.quality.push_back(figures);
        }
        ++runRows_;
        // Kept because reading on replaces the row, and a run that ends too early is reported at
        // its last row.
        lastLine = line;
        // At the file's end there is no new row to look at, so rowAhead_ must be tested before the
        // second is compared.
        rowAhead_ = rows_.nextRow();
    } while (rowAhead_ && row.fields.second == second);
    if (blocks > 0 && static_cast<std::int32_t>(run.blocks.size()) != blocks) {
        fail(lastLine,
             format("the run ends after block %zu, but ", run.blocks.size()) + firstRun());
    }
    return run;
}

void checkSameQuality(const RunReader& file, const std::string& firstName, bool firstQuality) {
    if (file.quality() != firstQuality) {
        throw CsvFault(
            quoted(file.name()) +
            (firstQuality ? " has no quality figures, but " : " has quality figures, but ") +
            quoted(firstName) + (firstQuality ? " has" : " has not"));
    }
}

// Reads one run of every file to learn where it starts and to check it against the first file.
// Most of the work is left for next(), which opens the files in the order found here.
MergedRuns::MergedRuns(const std::vector<std::string>& paths) {
    std::vector<std::pair<std::pair<dev_t, ino_t>, std::string>> seen;
    for (const std::string& path : paths) {
        auto reader = std::make_unique<RunReader>(path);
        for (const auto& [identity, name] : seen) {
            // Device and inode name the file itself, so two paths that lead to it, such as a link
            // and its target, are found out.
            if (identity == reader->identity()) {
                throw CsvFault(name == reader->name()
                                   ? quoted(name) + " is given twice"
                                   : quoted(name) + " and " + quoted(reader->name()) +
                                         " are the same file");
            }
        }
        seen.emplace_back(reader->identity(), reader->name());
        if (reader->csvFormat() != CsvFormat::Study) {
            coverage_.addUnnamed(reader->name());
        }
        if (seen.size() > 1) {
            checkSameQuality(*reader, seen.front().second, quality_);
        }
        quality_ = reader->quality();
        // For the first file first_ still has no blocks, so its run is taken at its own length and
        // then sets the rule for the others. The run can be used without a test, as a file without
        // runs is a fault.
        std::optional<RunRecord> run = reader->nextRun(first_);
        if (first_.blocks == 0) {
            first_ = {.blocks = static_cast<std::int32_t>(run->blocks.size()),
                      .place = reader->runPlace()};
            settings_ = run->settings;
        }
        Waiting waiting{.path = path, .second = run->second, .reader = nullptr, .run = {}};
        // A run taken from a pipe cannot be had again, so it is kept along with its reader.
        // Otherwise both are dropped when this pass ends, and open() starts the file over.
        if (!reader->rereadable()) {
            waiting.reader = std::move(reader);
            waiting.run = std::move(run);
        }
        waiting_.push_back(std::move(waiting));
    }
    // Latest first, so that next() can take the earliest from the back without moving the rest:
    // first seconds 100, 300, 200 are kept as 300, 200, 100.
    std::stable_sort(waiting_.begin(), waiting_.end(),
                     [](const Waiting& a, const Waiting& b) { return a.second > b.second; });
}

// Leaves the file in open_ with its first run in hand; next() relies on every open file holding
// one.
void MergedRuns::open(Waiting& waiting) {
    if (open_.size() == MostOpen) {
        throw CsvFault(
            format("more than %zu files hold runs of the same seconds; "
                   "summarize fewer at a time",
                   MostOpen));
    }
    Open file{.reader = std::move(waiting.reader), .run = std::move(waiting.run)};
    if (!file.reader) {
        file.reader = std::make_unique<RunReader>(waiting.path);
        file.run = file.reader->nextRun(first_);
    }
    open_.push_back(std::move(file));
}

std::optional<RunRecord> MergedRuns::next() {
    // A file joins those being read once the runs come to its first second.
    while (!waiting_.empty() && std::none_of(open_.begin(), open_.end(), [&](const Open& file) {
        // Strictly earlier, so a waiting file that starts in the same second is opened as well and
        // the test for shared seconds sees both. With no file open, the next one waiting is always
        // opened.
        return file.run->second < waiting_.back().second;
    })) {
        open(waiting_.back());
        waiting_.pop_back();
    }
    if (open_.empty()) {
        return std::nullopt;
    }
    std::size_t earliest = 0;
    for (std::size_t file = 1; file < open_.size(); ++file) {
        const std::uint32_t second = open_[file].run->second;
        // Only the earliest so far is compared: of seconds 5, 7 and 7, the 5 is returned first,
        // and the two 7s fault once they are the earliest.
        if (second == open_[earliest].run->second) {
            const auto& [later, sooner] = std::minmax(file, earliest);
            throw CsvFault(open_[later].reader->runPlace() + ": start second " +
                           std::to_string(second) + " is in " + open_[sooner].reader->runPlace() +
                           " too");
        }
        if (second < open_[earliest].run->second) {
            earliest = file;
        }
    }
    Open& file = open_[earliest];
    if (file.run->settings != settings_) {
        throw CsvFault(file.reader->runPlace() + ": a run of " + settingsNamed(file.run->settings) +
                       ", but the run of " + first_.place + " is of " + settingsNamed(settings_) +
                       "; runs of different settings are compared with tictactoe-lab compare");
    }
    std::optional<RunRecord> run = std::move(file.run);
    coverage_.add(*run);
    // Reads ahead at once, since the next call compares the files by the runs they hold.
    file.run = file.reader->nextRun(first_);
    if (!file.run) {
        // The count is saved before erase destroys the reader; `file` must not be used after that.
        rowsOfClosed_ += file.reader->rows();
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(earliest));
    }
    return run;
}

// Rows read only to look at a file's first run are not counted twice, as a file that is opened
// again has a new reader that counts from zero.
std::uint64_t MergedRuns::rows() const {
    std::uint64_t rows = rowsOfClosed_;
    for (const Open& file : open_) {
        rows += file.reader->rows();
    }
    return rows;
}

StudiesRead readStudies(const std::vector<std::string>& paths) {
    MergedRuns merged(paths);
    // Every file holds a run, so there is a first unless no file was given.
    std::optional<RunRecord> run = merged.next();
    if (!run) {
        throw CsvFault("no file to read");
    }
    StudiesRead read{.statistics = StudyStatistics(merged.blocks(), merged.quality()),
                     .runs = RunsStudied{.runs = 0,
                                         .blocks = merged.blocks(),
                                         .first = run->second,
                                         .last = run->second,
                                         .ranges = 1,
                                         .settings = run->settings},
                     .rows = 0,
                     .completeness = {}};
    for (; run; run = merged.next()) {
        // Seconds 100, 101, 105, 106 make two ranges, as 105 is not 101 + 1. The first run is left
        // out because `last` already holds its own second.
        if (read.runs.runs > 0 && run->second != read.runs.last + 1) {
            ++read.runs.ranges;
        }
        read.statistics.add(*run);
        ++read.runs.runs;
        read.runs.last = run->second;
    }
    // Taken after the loop, when every file has been read to its end and the counts are complete.
    read.rows = merged.rows();
    read.completeness = merged.completeness();
    return read;
}

}  // namespace ttt::study
