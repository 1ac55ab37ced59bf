/*
 * Checks that encodeBoard gives every subject of a pool, base or composite, its truth value for a
 * board. Boards are written as rows, encoded into a pool and read back by pool index. The expected
 * values come from tables worked by hand, from a second pool that saw only one of two boards, or
 * from evaluating the composites plainly in pool order. Several tests encode board after board
 * into the same pool, so a value left over from an earlier board would show up as a mismatch.
 */
#include "subjects/encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "game/positions.h"
#include "subjects/generation.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::smallPool;

// The values by pool index, wherever their slots stand.
std::vector<std::uint8_t> valuesOf(const SubjectPool& pool) {
    std::vector<std::uint8_t> values(pool.size());
    for (std::size_t j = 0; j < pool.size(); ++j) {
        // value() takes a pool index while values() is laid out by slot, so copying one by one
        // keeps the expectations independent of the slot order.
        values[j] = pool.value(j);
    }
    return values;
}

TEST(Encoding, EmptyBoardMakesOnlyTheEmptinessTestsTrue) {
    SubjectPool pool = smallPool();
    encodeBoard(EmptyBoard, pool);
    for (int index = 0; index < BaseSubjectCount; ++index) {
        EXPECT_EQ(pool.value(index), index < BaseTeacher) << "pool index " << index;
    }
}

TEST(Encoding, BaseSubjectsFollowTheTableIndex) {
    struct Case {
        const char* what;
        Board board;
        int emptied;  // the BaseEmpty subject that turns false
        int marked;   // the BaseTeacher or BaseLearner subject that turns true
    };
    // Board index 1 is table index 3 and board index 3 is table index 1.
    const Case cases[] = {
        {"teacher at board index 1", boardFromRows("...", "C..", "..."), 3, 12},
        {"learner at board index 1", boardFromRows("...", "A..", "..."), 3, 21},
        {"teacher at board index 3", boardFromRows(".C.", "...", "..."), 1, 10},
        {"learner at board index 3", boardFromRows(".A.", "...", "..."), 1, 19},
        {"teacher at board index 8", boardFromRows("...", "...", "..C"), 8, 17},
    };
    SubjectPool pool = smallPool();
    for (const Case& c : cases) {
        encodeBoard(c.board, pool);
        for (int index = 0; index < BaseSubjectCount; ++index) {
            // One mark changes two values. With the teacher at board index 1, emptiness test 3
            // turns false and subject 12 (9 + 3) turns true, so 0 to 8 without 3, and 12, are
            // expected.
            const bool expected = index == c.marked || (index < BaseTeacher && index != c.emptied);
            EXPECT_EQ(pool.value(index), expected) << c.what << ", pool index " << index;
        }
    }
}

// A few composites over cells and over each other.
SubjectPool layeredPool() {
    // Each composite names only operands with a lower index, so one pass in pool order meets every
    // operand already updated. Reordering the list would shift the indices that later entries and
    // the expected values rely on.
    return smallPool({
        makeCompositeSubject(OpNot, baseSubjectIndex(MarkEmpty, TableCell(4)), 0),         // 27
        makeCompositeSubject(OpAnd, 27, baseSubjectIndex(MarkLearner, TableCell(0))),      // 28
        makeCompositeSubject(OpOr, baseSubjectIndex(MarkTeacher, TableCell(2)), 28),       // 29
        makeCompositeSubject(OpXor, 29, 27),                                               // 30
        makeCompositeSubject(OpEquiv, 30, baseSubjectIndex(MarkTeacher, TableCell(4))),    // 31
        makeCompositeSubject(OpImplies, baseSubjectIndex(MarkLearner, TableCell(8)), 31),  // 32
    });
}

TEST(Encoding, CompositesFollowTheirOperandsNewValuesInOnePass) {
    struct Case {
        const char* what;
        Board board;
        std::vector<std::uint8_t> composites;  // pool indices 27 to 32
    };
    // The first row, traced: 27 is 1 as the centre is taken, 28 is 1 and 1, 29 is 0 or 1, 30 is 1
    // xor 1 = 0, 31 compares 0 with the teacher's 1 and gives 0, and 32 is true because its left
    // side is false. In the last row, cell 6 is a board index, which is table cell 2.
    const Case cases[] = {
        {"centre taken by the teacher, corner 0 by the learner",
         boardFromRows("A..", ".C.", "..."),
         {1, 1, 1, 0, 0, 1}},
        {"the centre empty again", boardFromRows("A..", "...", "..."), {0, 0, 0, 0, 1, 1}},
        {"the learner in corner 8 as well", boardFromRows("A..", "...", "..A"), {0, 0, 0, 0, 1, 1}},
        {"the teacher in cell 6 and the centre",
         boardFromRows("..C", ".C.", "..A"),
         {1, 0, 1, 0, 0, 0}},
    };
    // The pool carries over between cases. On the second board a stale 27 would leave 28 true,
    // since the learner still holds corner 0.
    SubjectPool pool = layeredPool();
    for (const Case& c : cases) {
        encodeBoard(c.board, pool);
        const std::vector<std::uint8_t> values = valuesOf(pool);
        EXPECT_EQ(std::vector<std::uint8_t>(values.begin() + BaseSubjectCount, values.end()),
                  c.composites)
            << c.what;
    }
}

TEST(Encoding, SecondBoardLeavesNoTraceOfTheFirst) {
    const Board first = boardFromRows("CA.", ".C.", "A..");
    const Board second = boardFromRows("..A", "AC.", ".C.");

    SubjectPool once = layeredPool();
    encodeBoard(second, once);

    SubjectPool twice = layeredPool();
    encodeBoard(first, twice);
    const std::vector<std::uint8_t> afterFirst = valuesOf(twice);
    encodeBoard(second, twice);

    // Without this check the next one could pass for two boards that encode alike, which would
    // prove nothing about leftovers.
    EXPECT_NE(afterFirst, valuesOf(twice)) << "the boards are told apart";
    EXPECT_EQ(valuesOf(twice), valuesOf(once));
}

// The encoding may evaluate the composites in another order than the pool's (by level and
// operator, many at a time); every value must be the one that evaluating them in pool order
// gives, on every position that the learner can face, for many pools: generated ones of
// several sizes, and one of every operator with runs of every length.
TEST(Encoding, AnyOrderOfEvaluationGivesThePoolOrdersValues) {
    std::vector<SubjectPool> pools;
    for (const auto& [seed, attempts] :
         std::vector<std::pair<std::uint32_t, int>>{{1767225600, 8000},
                                                    {1767225601, 8000},
                                                    {7, 8000},
                                                    {42, 1},
                                                    {43, 9},
                                                    {44, 300},
                                                    {45, 20000}}) {
        pools.emplace_back(poolCapacity(attempts));
        appendBaseSubjects(pools.back());
        support::CountingDraws draws(seed);
        appendRandomComposites(
            pools.back(), draws, [] {}, attempts);
    }
    // The reference stays valid only because no pool is added after this one; growing the vector
    // could move its elements.
    SubjectPool& every = pools.emplace_back(poolCapacity(400));
    appendBaseSubjects(every);
    for (int i = 0; i < 400; ++i) {
        const auto size = static_cast<PoolIndex>(every.size());
        // Operators take turns, and both operands are reduced modulo the current size, so they
        // always stand before the new subject. For i = 1 the size is 28, giving operands 23 and
        // 12. Nothing here refuses duplicates.
        every.append(makeCompositeSubject(static_cast<SubjectOp>(i % SubjectOpCount),
                                          static_cast<PoolIndex>((i * 7919u) % size),
                                          static_cast<PoolIndex>((i * 104729u + 3) % size)));
    }
    for (SubjectPool& pool : pools) {
        const std::span<const Subject> subjects = pool.subjects();
        std::vector<std::uint8_t> plain(pool.size());
        for (const Board& position : positionsLearnerFaces()) {
            encodeBoard(position, pool);
            // Only the base values are taken from the encoder, so this test checks the composites
            // alone. The copy relies on base subjects having slots equal to their pool indices.
            std::copy_n(pool.values().begin(), BaseSubjectCount, plain.begin());
            for (std::size_t j = BaseSubjectCount; j < subjects.size(); ++j) {
                // Operands are read from plain by pool index and were filled earlier in this loop,
                // so no value of the previous position is used.
                plain[j] = evaluate(subjects[j], plain.data());
            }
            ASSERT_EQ(valuesOf(pool), plain) << "a pool of " << pool.size();
        }
    }
}

}  // namespace
}  // namespace ttt
