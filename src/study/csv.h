#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/judging.h"
#include "driver/run_observer.h"
#include "driver/settings.h"
#include "study/study.h"

namespace ttt::study {

// One row of a study's CSV file: a run's start second and pool size, and one of its
// blocks, numbered from 1, with that block's score report, the settings the run trained
// under, the study it was made for and, in a study of --quality, the figures of the learner
// at the block's close.
struct CsvRow {
    std::uint32_t second = 0;
    std::uint32_t subjects = 0;
    std::int32_t block = 0;
    BlockReport report;
    TrainingSettings settings{};
    StudyIdentity study{};
    Quality quality;
    bool operator==(const CsvRow&) const = default;
};

// A column of the CSV file: its name in the header, the range of its numbers, both
// included, and the field of a row that it holds, a 32-bit whole number at `offset` within
// the row (see valueOf and setValue). A number is whole, or with `decimals`
// digits after its point, held as a whole number of those parts ("43.1" as 431); a field
// that may be empty holds 0 then. The column of a training setting of words holds the
// setting's word for its number, as the setting writes and reads it.
struct CsvColumn {
    std::string_view name;
    std::uint64_t min = 0;
    std::uint64_t max = 0;
    std::size_t offset = 0;
    int decimals = 0;
    bool mayBeEmpty = false;
    const Setting* words = nullptr;  // null for a column of numbers
};

// The number that a column's field of the row holds, and a number put there; a field holds
// 32 bits, and the column's range fits them.
inline std::uint64_t valueOf(const CsvRow& row, const CsvColumn& column) {
    std::uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&row) + column.offset, sizeof value);
    return value;
}
inline void setValue(CsvRow& row, const CsvColumn& column, std::uint64_t value) {
    const auto field = static_cast<std::uint32_t>(value);
    std::memcpy(reinterpret_cast<unsigned char*>(&row) + column.offset, &field, sizeof field);
}

// The columns in their order: the one table that writes the header and the rows, and
// checks every field of a file read back. The run's and its score report's come first, then
// the training settings' (one for each of the table of the settings), then the study's
// that the run was made for, and a study of --quality adds QualityColumns.
extern const std::array<CsvColumn, 8> ReportColumns;
extern const std::array<CsvColumn, 3> SettingsColumns;
extern const std::array<CsvColumn, 3> StudyColumns;
extern const std::array<CsvColumn, 7> QualityColumns;

// The columns that files of each age hold, from the oldest: files written before the
// settings had columns were made with the program's settings, and files written before the
// study had columns do not say which runs make it whole.
enum class CsvFormat { Report, Settings, Study };
inline constexpr CsvFormat CurrentFormat = CsvFormat::Study;

// Every column of a file of `format`, with or without the quality figures.
std::vector<CsvColumn> fileColumns(bool quality, CsvFormat format = CurrentFormat);

// The header line, and one line per block of a run: with the quality columns when the
// record has the figures.
std::string csvHeader(bool quality = false, CsvFormat format = CurrentFormat);
std::string csvRows(const RunRecord& record);

// The fields of `columns` of a row, as the CSV writes them, without a line end.
std::string csvFields(std::span<const CsvColumn> columns, const CsvRow& row);

// The figures of one judged learner as a header and one row, under the names of a study's
// CSV: which learner it is (its second, its pool's size, the block it was judged at and its
// settings), then the quality columns. The rows of several learners join as a study's do.
std::string judgedLearnerCsv(std::uint32_t second, std::uint32_t subjects, std::int32_t blocks,
                             const TrainingSettings& settings, const Quality& quality);

}  // namespace ttt::study
