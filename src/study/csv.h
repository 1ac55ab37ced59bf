#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/run_observer.h"
#include "study/study.h"

namespace ttt::study {

// One row of a study's CSV file: a run's start second and pool size, and one of its
// blocks, numbered from 1, with that block's score report.
struct CsvRow {
    std::uint32_t second = 0;
    std::uint32_t subjects = 0;
    std::int32_t block = 0;
    BlockReport report;
    bool operator==(const CsvRow&) const = default;
};

// A column of the CSV file: its name in the header, the range of its whole numbers, both
// included, and the field of a row that it holds.
struct CsvColumn {
    std::string_view name;
    std::uint64_t min = 0;
    std::uint64_t max = 0;
    std::uint64_t (*get)(const CsvRow& row) = nullptr;
    void (*set)(CsvRow& row, std::uint64_t value) = nullptr;
};

// The columns in their order: the one table that writes the header and the rows, and
// checks every field of a file read back.
extern const std::array<CsvColumn, 8> CsvColumns;

// The header line, and one line per block of a run.
std::string csvHeader();
std::string csvRows(const RunRecord& record);

}  // namespace ttt::study
