#pragma once

#include <cstddef>
#include <cstdint>

#include "game/board.h"

namespace ttt {

// The score report of a closed test block: the block's teacher wins, the running totals of
// all closed blocks, the share of test games not lost that the program shows for them, and
// the training cycles begun by then (the counter shown in the closing cycle, plus one).
struct BlockReport {
    std::int32_t blockLosses = 0;
    std::int32_t totalLosses = 0;
    std::int32_t totalGames = 0;
    std::int32_t percentNotLost = 0;
    std::int32_t cycles = 0;
    bool operator==(const BlockReport&) const = default;
};

// Whoever watches a run. The run writes nothing itself: it tells its observer what happens,
// in the order in which it happens, and a view turns that into text. Every event does
// nothing unless an observer overrides it.
class RunObserver {
public:
    virtual ~RunObserver() = default;

    // The generation of the subject pool begins; the random composites follow.
    virtual void generationBegun() {}
    // Another thousand attempts at a random composite begin (before the first one too).
    virtual void generationProgressed() {}
    // The pool is complete and holds `subjects` subjects.
    virtual void poolGenerated(std::size_t /*subjects*/) {}
    // A training cycle begins; `cycle` is the counter before the cycle advances it.
    virtual void cycleBegun(std::int32_t /*cycle*/) {}
    // A move was made while the display condition held, and this is the board it left.
    virtual void boardDrawn(const Board& /*board*/) {}
    // A test block has closed.
    virtual void blockClosed(const BlockReport& /*report*/) {}
    // The last test block has closed: the cycle in progress is the run's last.
    virtual void runFinished() {}
};

}  // namespace ttt
