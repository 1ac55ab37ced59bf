#pragma once

#include <ctime>
#include <ostream>
#include <streambuf>

#include "driver/random.h"
#include "learning/cell_table.h"
#include "subjects/generation.h"
#include "subjects/subject_pool.h"

namespace ttt::bench {

// Takes every character and keeps none, so the formatting is still paid for.
class NullBuffer : public std::streambuf {
protected:
    int_type overflow(int_type character) override { return traits_type::not_eof(character); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

struct NullStream : std::ostream {
    NullStream() : std::ostream(&buffer) {}
    NullBuffer buffer;
};

// 2026-01-01 00:00:00 UTC: every benchmark works on the same pool.
inline constexpr std::time_t FixedSecond = 1767225600;

// The pool that a run started in FixedSecond generates, without the rest of a learner.
inline SubjectPool generatedPool() {
    SubjectPool pool;
    appendBaseSubjects(pool);
    Random random;
    random.seed(static_cast<std::uint32_t>(FixedSecond));
    appendRandomComposites(pool, random, [] {});
    return pool;
}

// Nine tables with a fresh record for every subject of `pool`.
inline CellTables tablesFor(const SubjectPool& pool) {
    CellTables tables = makeCellTables();
    for (std::size_t j = 0; j < pool.size(); ++j) {
        registerSubject(tables);
    }
    return tables;
}

}  // namespace ttt::bench
