/*
 * Defines the columns of the study's CSV files in tables and writes rows from them. Each CsvColumn
 * holds a name, the range of its values and the offset of its field within a CsvRow, so one loop
 * in csvFields can write any selection of columns. fileColumns chooses the selection for a format,
 * and both csvHeader and csvRows take it from there, which keeps names and values in step. To add
 * a column, extend a table and make sure that the row's field is filled.
 */
#include "study/csv.h"

#include <cassert>
#include <limits>
#include <type_traits>

#include "driver/program.h"
#include "driver/training.h"
#include "subjects/subject_pool.h"

namespace ttt::study {

namespace {

// `Member` of the row, of the row's report, of its study, or of its quality figures.
template <auto Member, typename Row>
auto& field(Row& row) {
    // The branches are tried in order and the first that compiles is taken, so a pointer to a
    // member of Quality falls through to the last one. A type that fits none of them fails to
    // compile there.
    if constexpr (requires { row.*Member; }) {
        return row.*Member;
    } else if constexpr (requires { row.report.*Member; }) {
        return row.report.*Member;
    } else if constexpr (requires { row.study.*Member; }) {
        return row.study.*Member;
    } else {
        return row.quality.*Member;
    }
}

// The column that holds `Member`, a 32-bit whole number, found where it stands in a row.
template <auto Member>
CsvColumn column(std::string_view name, std::uint64_t min, std::uint64_t max, int decimals = 0,
                 bool mayBeEmpty = false) {
    // Only the addresses within this row matter, not its values: the offset is the distance from
    // the row's start to the field, nested structures included.
    static const CsvRow probe{};
    const auto& held = field<Member>(probe);
    // The offset carries no type, so a field of another size would be misread at run time; this
    // stops it at compile time.
    static_assert(sizeof(held) == sizeof(std::uint32_t) &&
                      std::is_integral_v<std::remove_cvref_t<decltype(held)>>,
                  "every field of a row is a 32-bit whole number");
    return CsvColumn{
        .name = name,
        .min = min,
        .max = max,
        .offset = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&held) -
                                           reinterpret_cast<const unsigned char*>(&probe)),
        .decimals = decimals,
        .mayBeEmpty = mayBeEmpty,
    };
}

// Widened before the multiplication, so that the product is worked out in 64 bits.
constexpr std::uint64_t MostGames = std::uint64_t{TestBlockGames} * MostBlocks;

}  // namespace

// The order here is the order in the file, and judgedLearnerCsv takes the first three by position,
// so they must stay in front.
const std::array<CsvColumn, 8> ReportColumns = {
    column<&CsvRow::second>("start_second", 0, LastSecond),
    column<&CsvRow::subjects>("subjects", BaseSubjectCount, MostSubjects),
    column<&CsvRow::block>("block", 1, MostBlocks),
    column<&BlockReport::blockLosses>("block_losses", 0, TestBlockGames),
    column<&BlockReport::totalLosses>("total_losses", 0, MostGames),
    column<&BlockReport::totalGames>("total_games", TestBlockGames, MostGames),
    column<&BlockReport::percentNotLost>("percent_not_lost", 0, 100),
    column<&BlockReport::cycles>(
        "cycles", blockCloseCycles(1, FewestInterval).min,
        blockCloseCycles(static_cast<std::int32_t>(MostBlocks), MostInterval).max),
};

namespace {

// The column of a training setting, which a row holds in its settings.
CsvColumn settingColumn(const Setting& setting) {
    // Settings are reached through their own accessor instead of a member pointer, but the offset
    // is measured in the same way, on a row that serves as a ruler.
    static CsvRow probe{};
    const std::int32_t& held = setting.field(probe.settings);
    return CsvColumn{
        .name = setting.name,
        .min = static_cast<std::uint64_t>(setting.min),
        .max = static_cast<std::uint64_t>(setting.max),
        .offset = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&held) -
                                           reinterpret_cast<const unsigned char*>(&probe)),
        .words = setting.takesWords() ? &setting : nullptr,
    };
}

}  // namespace

// The entries are named by index, so a setting added to the table needs a line and a larger array
// here before it reaches the files.
const std::array<CsvColumn, 3> SettingsColumns = {
    settingColumn(TrainingSettingsTable[0]),
    settingColumn(TrainingSettingsTable[1]),
    settingColumn(TrainingSettingsTable[2]),
};

const std::array<CsvColumn, 3> StudyColumns = {
    column<&StudyIdentity::first>("study_first", 0, LastSecond),
    column<&StudyIdentity::runs>("study_runs", 1, MostStudyRuns),
    column<&StudyIdentity::shards>("study_shards", 1, MostShards),
};

// The most positions that the learner can face, and the fewest and most moves in which an
// opponent can beat it: three marks at least, and five when it opens.
constexpr std::uint64_t MostReached = 4520;
constexpr std::uint64_t FewestBeatingMoves = BoardSide;
// Whoever opens plays the odd moves, so on nine cells it has (9 + 1) / 2 = 5 of them.
constexpr std::uint64_t MostBeatingMoves = (CellCount + 1) / 2;

// The random figures are whole tenths of a percent, 0 to 1000, written with one decimal as 0.0 to
// 100.0. The last column may be empty, which stands for 0, a value outside its range.
const std::array<CsvColumn, 7> QualityColumns = {
    column<&Quality::reached>("reached", 1, MostReached),
    column<&Quality::missedWins>("missed_wins", 0, MostReached),
    column<&Quality::thrownDraws>("thrown_draws", 0, MostReached),
    column<&Quality::randomWin>("random_win", 0, 1000, 1),
    column<&Quality::randomDraw>("random_draw", 0, 1000, 1),
    column<&Quality::randomLoss>("random_loss", 0, 1000, 1),
    column<&Quality::beatenIn>("beaten_in", FewestBeatingMoves, MostBeatingMoves, 0, true),
};

// The groups of columns are appended in a fixed order, with quality last whatever the format. A
// header and its rows line up only if both are made with the same two arguments.
std::vector<CsvColumn> fileColumns(bool quality, CsvFormat format) {
    std::vector<CsvColumn> columns(ReportColumns.begin(), ReportColumns.end());
    if (format != CsvFormat::Report) {
        columns.insert(columns.end(), SettingsColumns.begin(), SettingsColumns.end());
    }
    if (format == CsvFormat::Study) {
        columns.insert(columns.end(), StudyColumns.begin(), StudyColumns.end());
    }
    if (quality) {
        columns.insert(columns.end(), QualityColumns.begin(), QualityColumns.end());
    }
    return columns;
}

std::string csvHeader(bool quality, CsvFormat format) {
    std::string header;
    for (const CsvColumn& column : fileColumns(quality, format)) {
        header += header.empty() ? "" : ",";
        header += column.name;
    }
    return header + "\n";
}

std::string csvFields(std::span<const CsvColumn> columns, const CsvRow& row) {
    std::string fields;
    const char* separator = "";
    for (const CsvColumn& column : columns) {
        // Written before the value is looked at, so an empty field still keeps its comma and the
        // later columns do not shift.
        fields += separator;
        separator = ",";
        const std::uint64_t value = valueOf(row, column);
        if (column.mayBeEmpty && value == 0) {
            continue;
        }
        // A setting that takes words is written as its word, not as the number that the row holds.
        if (column.words != nullptr) {
            fields += column.words->word(static_cast<std::int32_t>(value));
            continue;
        }
        if (column.decimals == 0) {
            fields += std::to_string(value);
            continue;
        }
        std::uint64_t unit = 1;
        for (int d = 0; d < column.decimals; ++d) {
            unit *= 10;
        }
        std::string parts = std::to_string(value % unit);
        // Restores the leading zeros that to_string drops: with two decimals, 1205 splits into 12
        // and 5 and must read 12.05, not 12.5. With one decimal, 125 becomes 12.5 and nothing is
        // padded.
        parts.insert(0, static_cast<std::size_t>(column.decimals) - parts.size(), '0');
        fields += std::to_string(value / unit) + "." + parts;
    }
    return fields;
}

// One row is reused for all the blocks: the second, subjects, settings and study stay, while the
// block number, report and quality change in the loop.
std::string csvRows(const RunRecord& record) {
    assert(record.study.known() && "a row names the study it was made for");
    const bool quality = !record.quality.empty();
    const std::vector<CsvColumn> columns = fileColumns(quality);
    std::string rows;
    CsvRow row{.second = record.second,
               .subjects = record.subjects,
               .block = 0,
               .report = {},
               .settings = record.settings,
               .study = record.study,
               .quality = {}};
    for (std::size_t b = 0; b < record.blocks.size(); ++b) {
        // Raised before the row is written, so blocks are numbered from 1, as the column's range
        // demands.
        ++row.block;
        row.report = record.blocks[b];
        if (quality) {
            // Needs a quality entry for each block; a shorter list would be read past its end.
            row.quality = record.quality[b];
        }
        rows += csvFields(columns, row) + '\n';
    }
    return rows;
}

// Makes a header and a single row for one learner, with `blocks` in the block column. The report
// and the study stay at their defaults, which do not show because none of their columns are
// chosen.
std::string judgedLearnerCsv(std::uint32_t second, std::uint32_t subjects, std::int32_t blocks,
                             const TrainingSettings& settings, const Quality& quality) {
    const CsvRow row{.second = second,
                     .subjects = subjects,
                     .block = blocks,
                     .report = {},
                     .settings = settings,
                     .study = {},
                     .quality = quality};
    // Keeps start_second, subjects and block, and leaves out the test results that follow them.
    std::vector<CsvColumn> columns(ReportColumns.begin(), ReportColumns.begin() + 3);
    columns.insert(columns.end(), SettingsColumns.begin(), SettingsColumns.end());
    columns.insert(columns.end(), QualityColumns.begin(), QualityColumns.end());
    std::string header;
    for (const CsvColumn& column : columns) {
        header += (header.empty() ? "" : ",") + std::string(column.name);
    }
    return header + "\n" + csvFields(columns, row) + "\n";
}

}  // namespace ttt::study
