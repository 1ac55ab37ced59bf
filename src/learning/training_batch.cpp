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
    // Each table learns the finished games that moved into its cell, in the order they
    // ended, as learn would have learned each game into the tables it traced: the tables
    // are apart, and a game takes a cell once at most.
    clearTraces(tables);
    for (std::vector<TableGame>& games : gamesByTable_) {
        games.clear();
    }
    std::size_t begin = 0;
    for (const FinishedGame& game : finished_) {
        for (std::size_t move = begin; move < game.end; ++move) {
            gamesByTable_[static_cast<std::size_t>(cells_[move].index)].push_back(
                {.values = encoded.row(move), .reward = game.reward});
        }
        begin = game.end;
    }
    for (std::size_t t = 0; t < CellCount; ++t) {
        if (!gamesByTable_[t].empty()) {
            learnGames(*tables[t], gamesByTable_[t]);
        }
    }
    traceMoves(encoded, cells_, begin, positions_.size(), tables);
    encoded.expand(positions_.size() - 1, pool.values());

    positions_.erase(positions_.begin(), positions_.begin() + static_cast<std::ptrdiff_t>(begin));
    cells_.erase(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(begin));
    finished_.clear();
}

}  // namespace ttt
