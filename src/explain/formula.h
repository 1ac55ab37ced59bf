#pragma once

#include <string>
#include <vector>

#include "game/board.h"
#include "subjects/subject_pool.h"

namespace ttt::explain {

// Subject `index` of `pool` as logic over the cell predicates, with the program's glyphs: a
// base subject as its cell and mark ("a1=.", "b2=C", "c3=A"), a composite as its operator
// (not, and, or, xor, ->, <->) over its operands, every binary one in parentheses:
// "not (a1=. and (b2=C xor #87))". The whole formula is level 1 and its operands level 2;
// a composite below level `depth` stands as its pool index, "#87". An operand used twice is
// written twice.
std::string formulaText(const SubjectPool& pool, PoolIndex index, int depth);

// A formula as a tree, to be simplified before a person reads it: a constant, a cell
// predicate (a base subject), a composite cut at the depth and kept as its pool index, or
// an operator over one or two operands.
struct Formula {
    enum class Kind { False, True, Cell, Cut, Not, Binary };
    Kind kind = Kind::False;
    PoolIndex subject = 0;  // of a Cell or a Cut
    SubjectOp op = OpNot;   // of a Binary: OpAnd, OpOr, OpXor, OpImplies or OpEquiv
    std::vector<Formula> operands;
    bool operator==(const Formula&) const = default;
};

// Subject `index` of `pool` to `depth` levels, as formulaText reads it.
Formula formulaOf(const SubjectPool& pool, PoolIndex index, int depth);

// The formula with the rules applied, from the operands up, that keep its truth on every
// board: double negation; an operand and itself (x and x is x, x xor x is false, x <-> x
// and x -> x are true); an operand and its negation (x and not x is false, x or not x is
// true); absorption (x and (x or y) is x, x or (x and y) is x); constants; and a cell that
// holds two marks at once, which no board has.
Formula simplified(const Formula& formula);

// The formula as formulaText writes it, its constants as "true" and "false".
std::string formulaText(const Formula& formula);

// Subject `index` simplified, as explain shows a formula.
std::string readableFormula(const SubjectPool& pool, PoolIndex index, int depth);

// Whether the formula holds on `board`, a cut composite taking its value from `cut`.
template <typename CutValue>
bool holds(const Formula& formula, const Board& board, const CutValue& cut) {
    switch (formula.kind) {
        case Formula::Kind::False:
            return false;
        case Formula::Kind::True:
            return true;
        case Formula::Kind::Cell:
            return markAt(board, TableCell(formula.subject % CellCount)) ==
                   formula.subject / CellCount;
        case Formula::Kind::Cut:
            return cut(formula.subject);
        case Formula::Kind::Not:
            return !holds(formula.operands[0], board, cut);
        case Formula::Kind::Binary:
            return applyOp(formula.op, holds(formula.operands[0], board, cut),
                           holds(formula.operands[1], board, cut)) != 0;
    }
    return false;
}

}  // namespace ttt::explain
