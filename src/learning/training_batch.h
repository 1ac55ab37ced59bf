#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/board.h"
#include "learning/cell_table.h"
#include "learning/learn.h"
#include "subjects/subject_pool.h"

namespace ttt {

// The training games that wait to be learned, and the one in progress. In training the
// learner moves at random, so the positions it moves from follow from the generator and
// its opponent alone, not from what it has learned: they can wait, and be encoded many at
// a time, 64 to a machine word, instead of one by one as each move is made. Learning them
// then folds into each table the games that moved into its cell, in the order they ended,
// each traced by its move's values, which leaves the statistics exactly as one encoding
// per move would have left them.
class TrainingBatch {
public:
    // A batch learns once this many positions wait, at the end of a game: a training game
    // has at most five of the learner's moves, so at most 128 positions are encoded at once.
    static constexpr std::size_t Full = 124;

    // Keeps the learner's move into `cell` from `position`, in the game in progress.
    void addMove(const Board& position, TableCell cell);
    // Ends the game in progress, decided with `reward`; it waits to be learned.
    void endGame(std::int32_t reward);

    bool full() const { return positions_.size() >= Full; }

    // Encodes every waiting position of `pool` at once and learns every finished game into
    // `tables`, whose traces are cleared first. The game in progress, if it has moves, is
    // then traced as far as it goes and stays in the batch, to be traced afresh when it is
    // learned. The tables then hold what they would hold had every move been
    // encoded and traced as it was made, and the pool's values are those of the last
    // position, as the last encoding would have left them.
    void learnAll(SubjectPool& pool, CellTables& tables);

private:
    struct FinishedGame {
        std::size_t end = 0;  // its moves end here in positions_
        std::int32_t reward = 0;
    };
    std::vector<Board> positions_;  // every move's position, game after game
    std::vector<TableCell> cells_;  // and its cell
    std::vector<FinishedGame> finished_;
    std::array<std::vector<TableGame>, CellCount> gamesByTable_;  // kept for their room
};

}  // namespace ttt
