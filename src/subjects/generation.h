#pragma once

#include <functional>

#include "game/draw_source.h"
#include "subjects/subject_pool.h"

namespace ttt {

// A progress mark is reported before every ProgressInterval-th attempt; only the first
// GeneratedOpCount operators are ever drawn.
inline constexpr int ProgressInterval = 1000;
inline constexpr int GeneratedOpCount = OpXor + 1;

// Appends the base subjects to an empty pool: key -(j + 1) at pool index j.
void appendBaseSubjects(SubjectPool& pool);

// Makes `attempts` attempts (the program's GenerationAttempts) at a random composite over
// the whole pool as it grows; the pool must have room for one composite per attempt. Each attempt
// draws exactly three numbers, in this order: the right operand, the left operand and the operator,
// and appends the composite if subjectIsNew holds. `progress` is called before attempts 0,
// ProgressInterval, 2 * ProgressInterval and so on. The pool must hold the base subjects.
void appendRandomComposites(SubjectPool& pool, DrawSource& draws,
                            const std::function<void()>& progress,
                            int attempts = GenerationAttempts);

}  // namespace ttt
