#include "subjects/encoding.h"

#include <gtest/gtest.h>

#include <vector>

#include "subjects/subject_pool.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::QuietLearner;

std::vector<bool> baseValues(const SubjectPool& pool) {
    std::vector<bool> values;
    for (int index = 0; index < BaseSubjectCount; ++index) {
        values.push_back(pool[index].value);
    }
    return values;
}

std::vector<bool> allValues(const SubjectPool& pool) {
    std::vector<bool> values;
    for (const Subject& subject : pool) {
        values.push_back(subject.value);
    }
    return values;
}

TEST(Encoding, EmptyBoardMakesOnlyTheEmptinessTestsTrue) {
    QuietLearner quiet;
    encodeBoard(quiet.learner);
    const std::vector<bool> values = baseValues(quiet.learner.pool);
    for (int index = 0; index < BaseSubjectCount; ++index) {
        EXPECT_EQ(values[index], index < BaseTeacher) << "pool index " << index;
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
    for (const Case& c : cases) {
        QuietLearner quiet;
        quiet.learner.board = c.board;
        encodeBoard(quiet.learner);
        const std::vector<bool> values = baseValues(quiet.learner.pool);
        for (int index = 0; index < BaseSubjectCount; ++index) {
            const bool expected = index == c.marked || (index < BaseTeacher && index != c.emptied);
            EXPECT_EQ(values[index], expected) << c.what << ", pool index " << index;
        }
    }
}

TEST(Encoding, SecondBoardLeavesNoTraceOfTheFirst) {
    const Board first = boardFromRows("CA.", ".C.", "A..");
    const Board second = boardFromRows("..A", "AC.", ".C.");

    QuietLearner once;
    once.learner.board = second;
    encodeBoard(once.learner);

    QuietLearner twice;
    twice.learner.board = first;
    encodeBoard(twice.learner);
    const std::vector<bool> afterFirst = allValues(twice.learner.pool);
    twice.learner.board = second;
    encodeBoard(twice.learner);

    EXPECT_NE(afterFirst, allValues(twice.learner.pool)) << "the boards are told apart";
    EXPECT_EQ(allValues(twice.learner.pool), allValues(once.learner.pool));
}

TEST(Encoding, CompositeOnACompositeFollowsItsOperandsNewValue) {
    SubjectPool pool;
    for (int index = 0; index < BaseSubjectCount; ++index) {
        pool.append(makeBaseSubject(-(index + 1)));
    }
    const Subject& centreEmpty = pool[baseSubjectIndex(MarkEmpty, 4)];
    const Subject& notEmpty = pool.append(makeCompositeSubject(OpNot, centreEmpty, centreEmpty));
    const Subject& cornerTaken = pool[baseSubjectIndex(MarkLearner, 0)];
    const Subject& both = pool.append(makeCompositeSubject(OpAnd, notEmpty, cornerTaken));

    encodeBoard(boardFromRows("A..", ".C.", "..."), pool);
    EXPECT_TRUE(notEmpty.value);
    EXPECT_TRUE(both.value);
    encodeBoard(boardFromRows("A..", "...", "..."), pool);
    EXPECT_FALSE(notEmpty.value);
    EXPECT_FALSE(both.value);
}

}  // namespace
}  // namespace ttt
