#pragma once

#include "driver/learner.h"
#include "game/evaluation.h"
#include "subjects/encoded_positions.h"

namespace ttt {

// Judges a learner over the whole game tree (evaluatePlayer) by its greedy move as its
// statistics stand: the learner as explain and play take it, or a run's learner at the
// close of a test block. Every position that the learner can face is encoded once, when the
// judge is made, since the pool never changes; each evaluation then asks the greedy move
// on the positions it reaches, the same cell as greedyCellOn, without encoding any.
class LearnerJudge {
public:
    explicit LearnerJudge(const Learner& learner);

    Evaluation evaluate() const;

private:
    const Learner& learner_;
    EncodedPositions positions_;
};

}  // namespace ttt
