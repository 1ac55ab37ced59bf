/*
 * Checks the numbering of boards, the list of positions the learner can face, and the narrower
 * list of those it meets when the teacher answers by its own rule. The first two are held against
 * counts of marks and lines taken directly from the boards. For the third, countMet plays each
 * learner move and plainReply answers it, which builds the expected set without the code under
 * test.
 */
#include "game/positions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "game/judge.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

using support::boardFromRows;
using support::countMarks;
using support::forEachChild;
using support::holdsLine;
using support::otherPlayer;

// The odometer over the boards gives each number once, in order, with its board and the
// count of each kind of mark.
TEST(Boards, EveryBoardComesInTheOrderOfItsNumberWithItsMarksCounted) {
    int expected = 0;
    forEveryBoard([&](int number, const Board& board, const std::array<int, MarkCount>& marks) {
        // The callback advances expected itself, so a number skipped, repeated or out of order
        // fails at once, and the final value shows that the walk did not stop early.
        ASSERT_EQ(number, expected++);
        ASSERT_EQ(board, boardOfNumber(number));
        for (const Mark mark : {MarkEmpty, MarkTeacher, MarkLearner}) {
            ASSERT_EQ(marks[mark], countMarks(board, mark)) << number;
        }
    });
    EXPECT_EQ(expected, BoardNumbers);
}

TEST(Positions, TheLearnerFacesEveryOpenPositionOnItsTurnAndNoOther) {
    const std::vector<Board> faced = positionsLearnerFaces();
    EXPECT_EQ(faced.size(), 4520u);
    // The boards are compared from index 8 down to 0, because the highest index is the most
    // significant digit. Comparing from index 0 would test a different order.
    EXPECT_TRUE(std::is_sorted(faced.begin(), faced.end(), [](const Board& a, const Board& b) {
        return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    })) << "in the order of their boards as numbers, board index 0 the lowest digit";
    for (const Board& board : faced) {
        const int teacher = countMarks(board, MarkTeacher);
        const int learner = countMarks(board, MarkLearner);
        ASSERT_FALSE(holdsLine(board, MarkTeacher) || holdsLine(board, MarkLearner));
        ASSERT_LT(teacher + learner, 9);
        // Equal counts mean that the learner opened; one more mark for the teacher means that the
        // teacher did. In both cases the learner is next, while a lone learner's mark leaves the
        // turn to the teacher.
        ASSERT_TRUE(teacher == learner || teacher == learner + 1);
    }
    struct Case {
        Board board;
        bool faced;
    };
    const Case cases[] = {
        {EmptyBoard, true},
        {boardFromRows("...", ".C.", "..."), true},
        {boardFromRows("...", ".A.", "..."), false},
        {boardFromRows("CC.", "...", "..."), false},
        {boardFromRows("CCC", "AA.", "..."), false},
        {boardFromRows("CAC", "CAA", "ACC"), false},
        {boardFromRows("CAC", "CAA", "AC."), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(learnerFaces(c.board), c.faced);
    }
}

// The teacher's reply by plain minimax: the lowest board index of the best score.
Board plainReply(const Board& board, support::PlainMinimax& plain) {
    Board best = board;
    float bestValue = -1e10f;
    forEachChild(board, MarkTeacher, [&](const Board& child, int) {
        const float value = plain.value(child, MarkLearner);
        // Only a strictly better score replaces the best, so the first child keeps a tie; this
        // gives the lowest index as long as forEachChild goes through the cells upwards.
        if (value > bestValue) {
            bestValue = value;
            best = child;
        }
    });
    return best;
}

void countMet(const Board& board, std::set<Board>& met, support::PlainMinimax& plain) {
    // The set holds boards with the learner to move, and inserting before the recursion expands a
    // board reached by several orders of moves only once.
    if (!met.insert(board).second) {
        return;
    }
    forEachChild(board, MarkLearner, [&](const Board& moved, int) {
        // A game that the learner's move has ended gets no reply. This also keeps full boards from
        // plainReply, which would return them unchanged.
        if (holdsLine(moved, MarkLearner) || countMarks(moved, MarkEmpty) == 0) {
            return;
        }
        const Board reply = plainReply(moved, plain);
        if (!holdsLine(reply, MarkTeacher) && countMarks(reply, MarkEmpty) > 0) {
            countMet(reply, met, plain);
        }
    });
}

TEST(Positions, ThePositionsMetAgainstTheTeacherAreThoseOfAPlainTeacher) {
    const Board centre = boardFromRows("...", ".C.", "...");
    std::set<Board> expected;
    support::PlainMinimax plain;
    countMet(centre, expected, plain);
    countMet(EmptyBoard, expected, plain);

    const std::vector<Board> openings = {centre, EmptyBoard};
    const std::vector<Board> met = positionsMetAgainstTeacher(openings);
    EXPECT_EQ(std::set<Board>(met.begin(), met.end()), expected);
    // The set above would hide a board listed twice, so the sizes are compared as well. The two
    // openings share no board: one has an odd number of marks at the learner's turn, the other an
    // even number.
    EXPECT_EQ(met.size(), expected.size()) << "each once";
    EXPECT_EQ(met.front(), centre);
    for (const Board& board : met) {
        ASSERT_TRUE(learnerFaces(board));
    }
}

}  // namespace
}  // namespace ttt
