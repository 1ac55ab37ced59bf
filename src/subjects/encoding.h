#pragma once

#include "game/board.h"

namespace ttt {

class SubjectPool;
struct Learner;

// Sets the value of every subject in the pool for `board`: the base subjects from the
// cells, then every composite in pool order. One pass suffices because every operand
// stands earlier in the pool than the composites that use it.
void encodeBoard(const Board& board, SubjectPool& pool);

// Encodes the learner's live board into its pool.
void encodeBoard(Learner& learner);

}  // namespace ttt
