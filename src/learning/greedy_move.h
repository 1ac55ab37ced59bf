#pragma once

namespace ttt {

struct Learner;

// The learner's test move: the empty cell whose table scores best on the current board.
// A cell's score is the sum of the highest and the lowest mean that its records give,
// each record reading meanTrue where its subject is true and meanFalse where it is false.
// Candidates are scanned in table-index order and equal scores keep the earlier one.
// Encodes the board first, then places MarkLearner, traces the cell's table and draws
// the board under the display condition. The board must have an empty cell.
void greedyMove(Learner& learner);

}  // namespace ttt
