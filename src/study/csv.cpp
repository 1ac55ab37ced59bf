#include "study/csv.h"

#include <limits>
#include <type_traits>

#include "driver/program.h"
#include "driver/training.h"
#include "subjects/subject_pool.h"

namespace ttt::study {

namespace {

// `Member` of the row, or of the row's report.
template <auto Member, typename Row>
auto& field(Row& row) {
    if constexpr (requires { row.*Member; }) {
        return row.*Member;
    } else {
        return row.report.*Member;
    }
}

// The column that holds `Member`.
template <auto Member>
constexpr CsvColumn column(std::string_view name, std::uint64_t min, std::uint64_t max) {
    return CsvColumn{
        .name = name,
        .min = min,
        .max = max,
        .get = [](const CsvRow& row) { return static_cast<std::uint64_t>(field<Member>(row)); },
        .set =
            [](CsvRow& row, std::uint64_t value) {
                auto& held = field<Member>(row);
                held = static_cast<std::remove_reference_t<decltype(held)>>(value);
            },
    };
}

constexpr std::uint64_t MostGames = std::uint64_t{TestBlockGames} * MostBlocks;

}  // namespace

const std::array<CsvColumn, 8> CsvColumns = {
    column<&CsvRow::second>("start_second", 0, LastSecond),
    column<&CsvRow::subjects>("subjects", BaseSubjectCount, MaxSubjects),
    column<&CsvRow::block>("block", 1, MostBlocks),
    column<&BlockReport::blockLosses>("block_losses", 0, TestBlockGames),
    column<&BlockReport::totalLosses>("total_losses", 0, MostGames),
    column<&BlockReport::totalGames>("total_games", TestBlockGames, MostGames),
    column<&BlockReport::percentNotLost>("percent_not_lost", 0, 100),
    column<&BlockReport::cycles>("cycles", blockCloseCycles(1).min,
                                 blockCloseCycles(static_cast<std::int32_t>(MostBlocks)).max),
};

std::string csvHeader() {
    std::string header;
    for (const CsvColumn& column : CsvColumns) {
        header += header.empty() ? "" : ",";
        header += column.name;
    }
    return header + "\n";
}

std::string csvRows(const RunRecord& record) {
    std::string rows;
    CsvRow row{.second = record.second, .subjects = record.subjects, .block = 0, .report = {}};
    for (const BlockReport& report : record.blocks) {
        ++row.block;
        row.report = report;
        const char* separator = "";
        for (const CsvColumn& column : CsvColumns) {
            rows += separator;
            rows += std::to_string(column.get(row));
            separator = ",";
        }
        rows += '\n';
    }
    return rows;
}

}  // namespace ttt::study
