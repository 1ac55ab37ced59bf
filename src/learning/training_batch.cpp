/*
 * Queues the learner's moves with their positions and, on demand, encodes them all in one pass and
 * replays them game by game into the tables. The two move vectors run in parallel, and a finished
 * game is only an end index into them, so a game's moves must be added before it is ended.
 */
#include "learning/training_batch.h"

#include <span>

#include "learning/learn.h"
#include "subjects/encoded_positions.h"

namespace ttt {

namespace {

// Traces the moves from `begin` to `end` into their cells' tables.
void traceMoves(const EncodedPositions& encoded, std::span<const TableCell> cells,
                std::size_t begin, std::size_t end, CellTables& tables) {
    for (std::size_t move = begin; move < end; ++move) {
        CellTable& table = *tables[static_cast<std::size_t>(cells[move].index)];
        encoded.expand(move, std::span(table.tracedValue.get(), table.size));
        table.traced = true;
    }
}

}  // namespace

void TrainingBatch::addMove(const Board& position, TableCell cell) {
    positions_.push_back(position);
    cells_.push_back(cell);
}

void TrainingBatch::endGame(std::int32_t reward) {
    finished_.push_back(FinishedGame{.end = positions_.size(), .reward = reward});
}

void TrainingBatch::learnAll(SubjectPool& pool, CellTables& tables) {
    if (positions_.empty()) {
        return;
    }
    const EncodedPositions encoded(pool, positions_, EncodedPositions::Layout::ByPosition);
    std::size_t begin = 0;
    for (const FinishedGame& game : finished_) {
        clearTraces(tables);
        traceMoves(encoded, cells_, begin, game.end, tables);
        learn(tables, game.reward);
        clearTraces(tables);
        begin = game.end;
    }
    traceMoves(encoded, cells_, begin, positions_.size(), tables);
    encoded.expand(positions_.size() - 1, pool.values());

    // `begin` is now where the last finished game ended, so what stays is the game in progress,
    // moved to index 0. The stored end indexes no longer fit and go too.
    positions_.erase(positions_.begin(), positions_.begin() + static_cast<std::ptrdiff_t>(begin));
    cells_.erase(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(begin));
    finished_.clear();
}

}  // namespace ttt
