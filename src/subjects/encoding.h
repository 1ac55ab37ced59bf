#pragma once

#include "game/board.h"
#include "subjects/subject_pool.h"

namespace ttt {

// The encoding kernel: sets the value of every subject in the pool for `board`, the base
// subjects from the cells, then every composite in pool order. One pass suffices because
// every operand stands earlier in the pool than the composites that use it. Both of the
// learner's moves call it on the board they face, before they place their mark.
void encodeBoard(const Board& board, SubjectPool& pool);

}  // namespace ttt
