#pragma once

#include <string>

#include "subjects/subject_pool.h"

namespace ttt::explain {

// Subject `index` of `pool` as logic over the cell predicates, with the program's glyphs: a
// base subject as its cell and mark ("a1=.", "b2=C", "c3=A"), a composite as its operator
// (not, and, or, xor, ->, <->) over its operands, every binary one in parentheses:
// "not (a1=. and (b2=C xor #87))". The whole formula is level 1 and its operands level 2;
// a composite below level `depth` stands as its pool index, "#87". An operand used twice is
// written twice.
std::string formulaText(const SubjectPool& pool, PoolIndex index, int depth);

}  // namespace ttt::explain
