#include "explain/formula.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace ttt::explain
