#pragma once

#include <vector>

#include "explain/decision.h"
#include "explain/meaning.h"
#include "game/board.h"
#include "subjects/encoded_positions.h"
#include "subjects/subject_pool.h"

namespace ttt::explain {

// The subjects of a pool read on every position that the learner can face, once, so that
// each can be told in the board's own terms: why it has its value on one of them, and what
// it means on all of them.
class SubjectsOnBoards {
public:
    explicit SubjectsOnBoards(const SubjectPool& pool);

    // Where subject `subject` holds.
    PositionSet truthOf(PoolIndex subject) const;
    // Why it has its value on `position`, a position that the learner faces.
    Reason reasonOn(PoolIndex subject, const Board& position) const;
    Meaning meaningOf(PoolIndex subject) const;
    // The first `count` of the positions where it holds, in the order of the faced positions.
    std::vector<Board> examplesOf(PoolIndex subject, std::size_t count) const;

private:
    const SubjectPool& pool_;
    EncodedPositions encoded_;
};

// A piece of the learner's evidence on a position: the record that gave a cell its best
// evidence (its high) or its worst (its low), and why the record's subject has its value
// there.
struct Evidence {
    TableCell cell{0};
    bool best = true;
    RecordRead record;
    Reason reason;
};

// The evidence that decides between the cell that `decision` takes and the runner-up: of
// the two parts of the margin, the larger (the best evidence of each cell, or the worst;
// the best among equal parts), the taken cell's record and then the runner-up's. None when
// no other cell is empty or the two scores are level.
std::vector<Evidence> decidingEvidence(const Decision& decision, const Board& position,
                                       const SubjectsOnBoards& subjects);

}  // namespace ttt::explain
