#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/judging.h"
#include "driver/learner.h"
#include "driver/run_observer.h"
#include "game/board.h"

namespace ttt::explain {

// How the learner of a start second got where it is: at the close of every test block, the
// program's score report, the learner's figures against every opponent (as evaluate finds
// them), its answer to the teacher's opening in the centre and its own opening move.
struct TimelineRow {
    BlockReport report;
    Quality quality;
    TableCell answer{0};   // to the teacher's b2
    TableCell opening{0};  // on the empty board
};

// Trains the learner of `second` as tictactoe-learner does (or under other `settings`), for
// `blocks` test blocks, and judges it at the close of each, on `threads` threads beside the
// training (0: in its thread): the rows, and the learner as it stands at the end. With
// `goOn`, it is told of the blocks judged as the training closes each, and the training
// stops early, with the rows judged so far, once it returns false.
struct Timeline {
    std::unique_ptr<Learner> learner;
    std::vector<TimelineRow> rows;
};
Timeline timelineOf(std::uint32_t second, std::int32_t blocks, unsigned threads = 0,
                    const TrainingSettings& settings = ProgramSettings,
                    const std::function<bool(std::int32_t blocksDone)>& goOn = {});

// The first row from which `cell` of every row is the last row's: the block, counted from
// 0, from which an answer stays the one it keeps. The rows must not be empty.
std::size_t keptFrom(const std::vector<TimelineRow>& rows, TableCell TimelineRow::*cell);

// The rows as a table that fits the terminal, with a mark at the first block from which an
// answer stays the one it keeps to the end.
std::string timelineText(const std::vector<TimelineRow>& rows);

}  // namespace ttt::explain
