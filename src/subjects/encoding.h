#pragma once

#include "game/board.h"
#include "subjects/subject_pool.h"

namespace ttt {

// The encoding kernel: sets the value of every subject in the pool for `board`, the base
// subjects from the cells, then every composite, run by run in the pool's evaluation order
// (by level, then operator), which gives every composite the value that pool order gives:
// its operands stand on lower levels. A pool not yet arranged is arranged first. Both of
// the learner's moves call it on the board they face, before they place their mark.
void encodeBoard(const Board& board, SubjectPool& pool);

}  // namespace ttt
