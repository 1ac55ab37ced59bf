#include "explain/formula.h"

#include <gtest/gtest.h>

#include "driver/learner.h"
#include "game/positions.h"
#include "subjects/encoded_positions.h"
#include "support/fixtures.h"

namespace ttt::explain {
namespace {

// Base subjects: 0 is "a1 empty", 13 "b2 holds the teacher's mark", 26 "c3 holds the
// learner's", 5 "c2 empty". Composites from 27 on.
SubjectPool handBuiltPool() {
    return support::smallPool({
        makeCompositeSubject(OpAnd, 0, 13),      // 27: (a1=. and b2=C)
        makeCompositeSubject(OpXor, 13, 27),     // 28: (b2=C xor #27)
        makeCompositeSubject(OpNot, 28, 26),     // 29: not #28; its right operand takes no part
        makeCompositeSubject(OpOr, 29, 29),      // 30: an operand used twice
        makeCompositeSubject(OpImplies, 5, 26),  // 31: (c2=. -> c3=A)
        makeCompositeSubject(OpEquiv, 31, 0),    // 32: (#31 <-> a1=.)
    });
}

TEST(Formula, ReadsAsLogicOverTheCellsCutAtItsDepth) {
    const SubjectPool pool = handBuiltPool();
    struct Case {
        PoolIndex index;
        int depth;
        const char* text;
    };
    const Case cases[] = {
        {0, 1, "a1=."},
        {13, 1, "b2=C"},
        {26, 1, "c3=A"},
        {27, 1, "(a1=. and b2=C)"},
        {28, 1, "(b2=C xor #27)"},
        {28, 2, "(b2=C xor (a1=. and b2=C))"},
        {29, 1, "not #28"},
        {29, 2, "not (b2=C xor #27)"},
        {29, 3, "not (b2=C xor (a1=. and b2=C))"},
        {30, 2, "(not #28 or not #28)"},
        {30, 20, "(not (b2=C xor (a1=. and b2=C)) or not (b2=C xor (a1=. and b2=C)))"},
        {32, 2, "((c2=. -> c3=A) <-> a1=.)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formulaText(pool, c.index, c.depth), c.text) << c.index << " at " << c.depth;
    }
}

// Each rule on a small pool: what the formula says, read as a person would write it.
TEST(Formula, SimplifiedReadsAsAPersonWouldWriteIt) {
    const SubjectPool pool = support::smallPool({
        makeCompositeSubject(OpNot, 0, 0),        // 27: not a1=.
        makeCompositeSubject(OpNot, 27, 0),       // 28: not not a1=.
        makeCompositeSubject(OpAnd, 13, 13),      // 29: (b2=C and b2=C)
        makeCompositeSubject(OpXor, 13, 13),      // 30: (b2=C xor b2=C)
        makeCompositeSubject(OpOr, 0, 27),        // 31: (a1=. or not a1=.)
        makeCompositeSubject(OpAnd, 22, 13),      // 32: (b2=A and b2=C): two marks in b2
        makeCompositeSubject(OpOr, 13, 26),       // 33: (b2=C or c3=A)
        makeCompositeSubject(OpAnd, 13, 33),      // 34: (b2=C and (b2=C or c3=A))
        makeCompositeSubject(OpAnd, 32, 26),      // 35: ((b2=A and b2=C) and c3=A)
        makeCompositeSubject(OpImplies, 26, 26),  // 36: (c3=A -> c3=A)
        makeCompositeSubject(OpXor, 30, 26),      // 37: (false xor c3=A)
        makeCompositeSubject(OpEquiv, 30, 26),    // 38: (false <-> c3=A)
        makeCompositeSubject(OpNot, 28, 0),       // 39: not not not a1=.
        makeCompositeSubject(OpAnd, 13, 26),      // 40: (b2=C and c3=A)
        makeCompositeSubject(OpAnd, 13, 40),      // 41: (b2=C and (b2=C and c3=A))
        makeCompositeSubject(OpAnd, 26, 17),      // 42: (c3=A and c3=C), one cell twice
        makeCompositeSubject(OpAnd, 40, 17),      // 43: ((b2=C and c3=A) and c3=C)
        makeCompositeSubject(OpOr, 17, 1),        // 44: (c3=C or b1=.)
        makeCompositeSubject(OpAnd, 26, 44),      // 45: (c3=A and (c3=C or b1=.))
        makeCompositeSubject(OpImplies, 26, 44),  // 46: (c3=A -> (c3=C or b1=.))
        makeCompositeSubject(OpOr, 8, 45),        // 47: (c3=. or (c3=A and (c3=C or b1=.)))
    });
    const struct {
        PoolIndex index;
        const char* text;
    } cases[] = {
        {28, "a1=."},
        {29, "b2=C"},
        {30, "false"},
        {31, "true"},
        {32, "false"},
        {34, "b2=C"},
        {35, "false"},
        {36, "true"},
        {37, "c3=A"},
        {38, "not c3=A"},
        {39, "not a1=."},
        {33, "(b2=C or c3=A)"},
        {41, "(b2=C and c3=A)"},
        {42, "false"},
        {43, "false"},
        {45, "(c3=A and b1=.)"},
        {46, "(c3=A -> b1=.)"},
        {47, "(c3=. or (c3=A and b1=.))"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readableFormula(pool, c.index, 20), c.text) << c.index;
    }
    EXPECT_EQ(readableFormula(pool, 34, 1), "(b2=C and #33)") << "a cut part stays as it is";
}

// Simplified, a formula keeps its truth on every position that the learner can face: for
// thousands of the subjects of a generated pool, cut at five levels, the cut parts taking
// their subjects' values.
TEST(Formula, SimplifiedKeepsItsTruthOnEveryPosition) {
    Learner learner(support::fixedClock(1767225600));
    const std::vector<Board>& faced = positionsLearnerFaces();
    const EncodedPositions encoded(learner.pool, faced, EncodedPositions::Layout::BySlot);
    std::size_t shorter = 0;
    for (std::size_t index = BaseSubjectCount; index < learner.pool.size(); index += 3) {
        const auto subject = static_cast<PoolIndex>(index);
        const Formula formula = formulaOf(learner.pool, subject, 5);
        const Formula simple = simplified(formula);
        shorter += formulaText(simple).size() < formulaText(formula).size();
        for (std::size_t p = 0; p < faced.size(); ++p) {
            const auto cut = [&](PoolIndex j) { return encoded.value(learner.pool.slotOf(j), p); };
            ASSERT_EQ(holds(simple, faced[p], cut), cut(subject))
                << index << ": " << formulaText(simple) << " from " << formulaText(formula);
        }
    }
    EXPECT_GT(shorter, 100u) << "the rules find something to simplify";
}

// What a formula read at one place says of the cells there, as this test finds it: the cell
// predicates that the conjuncts of a true formula, or the disjuncts of a false one, state.
using Marks = std::array<std::uint8_t, CellCount>;

void stated(const Formula& f, bool holds, Marks& marks) {
    if (f.kind == Formula::Kind::Cell) {
        std::uint8_t& cell = marks[f.subject % CellCount];
        const auto mark = static_cast<std::uint8_t>(1u << (f.subject / CellCount));
        cell = holds ? cell & mark : cell & ~mark;
    } else if (f.kind == Formula::Kind::Not) {
        stated(f.operands[0], !holds, marks);
    } else if (f.kind == Formula::Kind::Binary &&
               ((f.op == OpAnd && holds) || (f.op == OpOr && !holds))) {
        stated(f.operands[0], holds, marks);
        stated(f.operands[1], holds, marks);
    }
}

// Whether some cell predicate of `f` names a mark that its cell cannot hold where the
// predicate is read: an operand of a conjunction read where the other holds, of a
// disjunction where the other does not, a consequent where its antecedent holds.
bool namesAnImpossibleMark(const Formula& f, const Marks& marks) {
    if (f.kind == Formula::Kind::Cell) {
        return (marks[f.subject % CellCount] & (1u << (f.subject / CellCount))) == 0;
    }
    if (f.kind == Formula::Kind::Not) {
        return namesAnImpossibleMark(f.operands[0], marks);
    }
    if (f.kind != Formula::Kind::Binary) {
        return false;
    }
    if (f.op != OpAnd && f.op != OpOr && f.op != OpImplies) {
        return namesAnImpossibleMark(f.operands[0], marks) ||
               namesAnImpossibleMark(f.operands[1], marks);
    }
    Marks whereFirst = marks;
    stated(f.operands[1], f.op == OpAnd, whereFirst);
    Marks whereSecond = marks;
    stated(f.operands[0], f.op != OpOr, whereSecond);
    return namesAnImpossibleMark(f.operands[0], whereFirst) ||
           namesAnImpossibleMark(f.operands[1], whereSecond);
}

// No shown formula of any subject of three pools names a cell with a mark it cannot hold
// there, such as "(c3=A and b3=C) and c3=C", at the default depth and deeper.
TEST(Formula, NoShownFormulaHoldsACellWithTwoMarksAtOnce) {
    const Marks anything = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    for (const std::time_t second : {1767225600, 1767225619, 1767225702}) {
        Learner learner(support::fixedClock(second));
        for (const int depth : {3, 6}) {
            for (std::size_t index = BaseSubjectCount; index < learner.pool.size(); ++index) {
                const Formula shown =
                    simplified(formulaOf(learner.pool, static_cast<PoolIndex>(index), depth));
                ASSERT_FALSE(namesAnImpossibleMark(shown, anything))
                    << second << " #" << index << ": " << formulaText(shown);
            }
        }
    }
}

}  // namespace
}  // namespace ttt::explain
