/*
 * Reads a pool's subjects on the positions that the learner can face, and uses this to say why the
 * records behind a decision apply. The constructor encodes those positions once; every query then
 * starts from a subject's truth set, one bit a position. decidingEvidence joins this to a
 * Decision.
 */
#include "explain/evidence.h"

#include <cassert>

#include "game/positions.h"

namespace ttt::explain {

// The pool is held by reference and must outlive this object.
SubjectsOnBoards::SubjectsOnBoards(const SubjectPool& pool)
    : pool_(pool), encoded_(pool, positionsLearnerFaces(), EncodedPositions::Layout::BySlot) {}

PositionSet SubjectsOnBoards::truthOf(PoolIndex subject) const {
    return truthOn(encoded_, pool_.slotOf(subject));
}

Reason SubjectsOnBoards::reasonOn(PoolIndex subject, const Board& position) const {
    const int index = facedIndex(position);
    // The index is also the position's bit in the truth set, so a board outside the faced
    // positions has no answer here.
    assert(index >= 0 && "a position that the learner faces");
    return explain::reasonOn(truthOf(subject), static_cast<std::size_t>(index));
}

std::vector<Board> SubjectsOnBoards::examplesOf(PoolIndex subject, std::size_t count) const {
    const std::vector<Board>& faced = positionsLearnerFaces();
    const PositionSet truth = truthOf(subject);
    std::vector<Board> examples;
    for (std::size_t p = 0; p < faced.size() && examples.size() < count; ++p) {
        // Position 70, for example, is bit 6 of word 1.
        if ((truth[p / 64] >> (p % 64) & 1u) != 0) {
            examples.push_back(faced[p]);
        }
    }
    return examples;
}

Meaning SubjectsOnBoards::meaningOf(PoolIndex subject) const {
    return explain::meaningOf(truthOf(subject));
}

std::vector<Evidence> decidingEvidence(const Decision& decision, const Board& position,
                                       const SubjectsOnBoards& subjects) {
    std::vector<Evidence> evidence;
    // The runner-up is tested first because margin() reads it. Past this point the result has two
    // pieces, the taken cell's first, and decisionWithEvidence relies on that order.
    if (!decision.runnerUp || decision.margin() == 0.0) {
        return evidence;
    }
    const bool best = decision.highsDecide();
    for (const auto& [cell, record] :
         {std::pair{decision.taken.cell, best ? decision.takenHigh : decision.takenLow},
          std::pair{decision.runnerUp->cell,
                    best ? decision.runnerUpHigh : decision.runnerUpLow}}) {
        evidence.push_back({.cell = cell,
                            .best = best,
                            .record = record,
                            .reason = subjects.reasonOn(record.subject, position)});
    }
    return evidence;
}

}  // namespace ttt::explain
