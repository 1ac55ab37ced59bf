#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "driver/console_view.h"
#include "driver/learner.h"
#include "game/board.h"
#include "game/draw_source.h"
#include "game/perfect_play.h"
#include "game/processor.h"
#include "learning/cell_table.h"
#include "subjects/subject_pool.h"

namespace ttt::support {

// The start second that tests pin a run to: 2026-01-01 00:00:00 UTC.
inline constexpr std::time_t FixedSecond = 1767225600;

inline Clock fixedClock(std::time_t second = FixedSecond) {
    return [second] { return second; };
}

// What runProgram gave for a whole run under a clock fixed at one second.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string errors;
};

// The whole program in this process, started in `second`, with `input` at its prompt.
ProgramRun runProgramAt(std::time_t second, const std::string& input = "x\n");

// The first line of `text`, without its line end, and all of `text` but its last line.
std::string firstLine(const std::string& text);
std::string withoutLastLine(const std::string& text);

// A study's summary as summarize gives it: without the lines that name the files written
// and the line of its time before them.
std::string studySummary(const std::string& text);

// How often `part` stands in `text`, overlapping stands included.
std::size_t occurrences(std::string_view text, std::string_view part);

// `text` without a terminal's colour sequences, ESC [ ... m.
std::string withoutColours(std::string_view text);

// A board drawn as it shows on screen: three rows of three glyphs, "." empty, "C" the
// teacher, "A" the learner. Screen row r, column d is board cell 3 * d + r.
Board boardFromRows(std::string_view top, std::string_view middle, std::string_view bottom);

// The number of cells holding `mark`.
int countMarks(const Board& board, Mark mark);

// The eight lines of three by board index, written out here rather than taken from the
// program, so that tests check the program's lines against them.
inline constexpr int Lines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                                    {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};

// Whether `mark` holds one of the eight lines, found without the program's judge.
bool holdsLine(const Board& board, Mark mark);

// Minimax as the rules state it, without the program's judge or search: from the teacher's
// side, +10 for a line of its own, -10 for one of the learner's, 0 for a full board, and
// otherwise the best of the children for `mover`. A memo keeps the whole tree cheap.
class PlainMinimax {
public:
    float value(const Board& board, Mark mover);

private:
    std::map<std::pair<Board, Mark>, float> memo_;
};

// The outcome for `mover` of its mark in `cell` of `board`, by PlainMinimax: the oracle of
// the program's perfect play. The instance's memo is kept, so the whole tree is cheap.
Outcome plainOutcome(const Board& board, BoardCell cell, Mark mover);

// The player who moves after `mover`.
constexpr Mark otherPlayer(Mark mover) {
    return mover == MarkTeacher ? MarkLearner : MarkTeacher;
}

// Calls visit(child, cell) for each empty cell of `board`, in board-index order, with the
// child in which `mover` has taken that cell.
template <typename Visit>
void forEachChild(const Board& board, Mark mover, Visit&& visit) {
    for (int k = 0; k < CellCount; ++k) {
        if (board[k] == MarkEmpty) {
            Board child = board;
            child[k] = mover;
            visit(child, k);
        }
    }
}

// Runs `body` twice: with the widest loops that this processor runs, and with the
// baseline's loops, as the baseline processor runs them; `body` takes which, for messages.
template <typename Body>
void onBothPaths(Body&& body) {
    body("the widest loops");
    const BaselineOnly baseline;
    body("the baseline's loops");
}

// A pool holding the 27 base subjects and then `composites`, appended in order.
SubjectPool smallPool(std::initializer_list<Subject> composites = {});

// Nine tables of `records` fresh records each.
CellTables smallTables(std::size_t records);

// The statistics of record j of a table.
SubjectStat recordOf(const CellTable& table, std::size_t j);

// Whether every trace of the table is +1 or -1 by the value of its subject in `values`.
bool tracedFromValues(const CellTable& table, std::span<const std::uint8_t> values);

// Whether every trace of the table is 0.
bool untraced(const CellTable& table);

// Plays back a fixed list of draws in place of the run's generator.
class ScriptedDraws final : public DrawSource {
public:
    explicit ScriptedDraws(std::vector<std::uint32_t> draws) : draws_(std::move(draws)) {}
    std::uint32_t draw() override { return draws_.at(next_++); }
    std::size_t used() const { return next_; }

private:
    std::vector<std::uint32_t> draws_;
    std::size_t next_ = 0;
};

// Draws as the run's generator makes them, from an engine seeded here, and counts them.
class CountingDraws final : public DrawSource {
public:
    explicit CountingDraws(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t draw() override {
        ++used_;
        return engine_() >> 1;
    }
    std::size_t used() const { return used_; }

private:
    std::mt19937 engine_;
    std::size_t used_ = 0;
};

// A learner built with the fixed start second and watched by the program's screen on
// `out`, its start-up text cleared so a test sees only what it makes the learner show.
struct QuietLearner {
    QuietLearner() { out.str(""); }
    // What the run has shown since it was built, its console's buffer flushed.
    std::string shown() {
        view.flush();
        return out.str();
    }
    std::ostringstream out;
    ConsoleView view{out};
    Learner learner{fixedClock(), &view};
};

// The contents of a file, or an empty string if there is none.
std::string readFile(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // The path of `name` in the folder.
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace ttt::support
