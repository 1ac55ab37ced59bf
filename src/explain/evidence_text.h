#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "driver/learner.h"
#include "explain/evidence.h"
#include "game/board.h"

namespace ttt::explain {

// What the learner's evidence is and what its subjects say, in the board's own terms. Each
// takes the learner whose pool it encodes positions into (its values change; no statistic
// does).

// What a score is, in two lines.
std::string legendText();

// A piece of evidence as a sentence, after a label: "feature #3265 does not hold here (b2
// holds C and a1 is empty, which settles it); of the 77 games in which it moved to c2
// while that was so, 47 were not lost (61 %)".
std::string evidenceText(const Evidence& evidence);

// One position on one screen of 80 by 24 under the learner's heading: what a score is, the
// score board (shaded with `colour`), the cell taken and, for it and the runner-up, the
// evidence that decides between them, and how to see more. `subjects` reads the learner's
// pool.
std::string positionPage(Learner& learner, const SubjectsOnBoards& subjects, const Board& board,
                         bool colour);

// The same position at length: for every empty cell the `top` records that gave its best
// evidence and its worst, each with why its subject has its value here, its mean and its
// games, and on how many positions the subject holds; with `depth` also its formula as the
// pool built it, to that many levels.
std::string positionExplained(Learner& learner, const Board& board, std::size_t top,
                              std::optional<int> depth, bool colour);

// One subject of the learner's pool: what it means on the board, where it holds, and its
// records in the nine cells' tables; with `depth` also its formula as the pool built it, to
// that many levels.
std::string subjectExplained(const Learner& learner, PoolIndex subject, std::optional<int> depth);

}  // namespace ttt::explain
