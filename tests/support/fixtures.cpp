/*
 * Gives tests in-process program runs, text helpers, hand-drawn boards, small subject tables,
 * temporary folders and an independent judge of perfect play. The judge works from the bottom up:
 * holdsLine and countMarks recognise finished boards, PlainMinimax::value searches the rest
 * recursively, and plainOutcome turns its score into a win, loss or draw for one player. Temporary
 * folders are registered with the time limit for as long as they exist, so a stopped test leaves
 * none behind.
 */
#include "support/fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

#include "driver/program.h"
#include "subjects/generation.h"
#include "support/time_limit.h"

namespace ttt::support {

namespace {

std::uint8_t markOf(char glyph) {
    switch (glyph) {
        case '.':
            return MarkEmpty;
        case 'C':
            return MarkTeacher;
        case 'A':
            return MarkLearner;
        default:
            throw std::invalid_argument("not a board glyph");
    }
}

}  // namespace

ProgramRun runProgramAt(std::time_t second, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream errors;
    ProgramRun run;
    run.status = runProgram(in, out, errors, fixedClock(second));
    run.out = out.str();
    run.errors = errors.str();
    return run;
}

std::size_t occurrences(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    // The search resumes one character on, not after the match, so "aa" counts twice in "aaa".
    for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

std::string withoutLastLine(const std::string& text) {
    // The search starts before the final line end, so it finds the one that closes the line
    // before: "a\nb\n" gives "a\n". A text of one line has none there, and npos + 1 is 0, which
    // leaves nothing.
    return text.substr(0, text.rfind('\n', text.size() - 2) + 1);
}

std::string studySummary(const std::string& text) {
    std::string summary = text;
    // Drops "Wrote " lines from the end until another line is last; that one is the time, which
    // goes after the loop.
    while (summary.size() > 1 &&
           summary.compare(summary.rfind('\n', summary.size() - 2) + 1, 6, "Wrote ") == 0) {
        summary = withoutLastLine(summary);
    }
    return withoutLastLine(summary);
}

Board boardFromRows(std::string_view top, std::string_view middle, std::string_view bottom) {
    const std::string_view rows[] = {top, middle, bottom};
    Board board{};
    for (int row = 0; row < 3; ++row) {
        if (rows[row].size() != 3) {
            throw std::invalid_argument("a board row has three glyphs");
        }
        for (int column = 0; column < 3; ++column) {
            // Boards are stored column by column: the top right glyph, row 0 and column 2, lands
            // in cell 6.
            board[3 * column + row] = markOf(rows[row][column]);
        }
    }
    return board;
}

int countMarks(const Board& board, Mark mark) {
    int count = 0;
    for (const std::uint8_t cell : board) {
        count += cell == mark;
    }
    return count;
}

bool holdsLine(const Board& board, Mark mark) {
    for (const auto& line : Lines) {
        if (board[line[0]] == mark && board[line[1]] == mark && board[line[2]] == mark) {
            return true;
        }
    }
    return false;
}

// Finished boards are scored before the memo is consulted, so it holds only boards that needed a
// search. Each call fills one more cell, which ends the recursion after nine marks at most.
float PlainMinimax::value(const Board& board, Mark mover) {
    if (holdsLine(board, MarkTeacher)) {
        return 10.0f;
    }
    if (holdsLine(board, MarkLearner)) {
        return -10.0f;
    }
    if (countMarks(board, MarkEmpty) == 0) {
        return 0.0f;
    }
    if (const auto known = memo_.find({board, mover}); known != memo_.end()) {
        return known->second;
    }
    // Starts beyond the scores of -10 to 10, so the first child always replaces it.
    float best = mover == MarkTeacher ? -1e10f : 1e10f;
    forEachChild(board, mover, [&](const Board& child, int) {
        const float child_value = value(child, otherPlayer(mover));
        best = mover == MarkTeacher ? std::max(best, child_value) : std::min(best, child_value);
    });
    return memo_[{board, mover}] = best;
}

Outcome plainOutcome(const Board& board, BoardCell cell, Mark mover) {
    // Shared by all calls, so boards searched for one question are already known for the next.
    static PlainMinimax minimax;
    Board child = board;
    child[static_cast<std::size_t>(cell.index)] = mover;
    // The mark is already placed, so the other player moves next. Scores are from the teacher's
    // side: -10 after a learner's move becomes 10 and counts as the learner's win.
    const float teachers = minimax.value(child, otherPlayer(mover));
    const float own = mover == MarkTeacher ? teachers : -teachers;
    return own > 0 ? OutcomeWin : own < 0 ? OutcomeLoss : OutcomeDraw;
}

SubjectPool smallPool(std::initializer_list<Subject> composites) {
    SubjectPool pool;
    appendBaseSubjects(pool);
    for (const Subject& composite : composites) {
        pool.append(composite);
    }
    return pool;
}

CellTables smallTables(std::size_t records) {
    CellTables tables = makeCellTables();
    for (std::size_t j = 0; j < records; ++j) {
        registerSubject(tables);
    }
    return tables;
}

SubjectStat recordOf(const CellTable& table, std::size_t j) {
    return SubjectStat{.meanTrue = table.meanTrue[j],
                       .sumTrue = table.sumTrue[j],
                       .countTrue = table.countTrue[j],
                       .meanFalse = table.meanFalse[j],
                       .sumFalse = table.sumFalse(j),
                       .countFalse = table.countFalse(j)};
}

// `values` needs at least table.size entries, since the index is not checked; any nonzero value
// counts as true and expects +1.
bool tracedFromValues(const CellTable& table, std::span<const std::uint8_t> values) {
    for (std::size_t j = 0; j < table.size; ++j) {
        if (table.trace(j) != (values[j] ? 1.0f : -1.0f)) {
            return false;
        }
    }
    return true;
}

bool untraced(const CellTable& table) {
    for (std::size_t j = 0; j < table.size; ++j) {
        if (table.trace(j) != 0.0f) {
            return false;
        }
    }
    return true;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that did not open yields no characters, hence the empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TempDir::TempDir() {
    const auto base = std::filesystem::temp_directory_path();
    std::random_device entropy;
    for (;;) {
        path_ = base / ("ttt-test-" + std::to_string(entropy()));
        // False means the name was already taken, so another number is tried; other failures
        // throw.
        if (std::filesystem::create_directory(path_)) {
            keepFolder(path_);
            return;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor. The folder is
    // forgotten only afterwards, so it stays listed until the removal has been tried.
    std::filesystem::remove_all(path_, ignored);
    forgetFolder(path_);
}

std::string withoutColours(std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == "\x1b[") {
            const std::size_t end = text.find('m', i);
            if (end != std::string_view::npos) {
                // The loop's own step then passes the "m". Without an "m" the escape is kept as
                // ordinary text.
                i = end;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

}  // namespace ttt::support
