/*
 * Compares the evaluator's figures for a player with a second, deliberately simple computation,
 * and pins some known results. A player is a function from a board to its moves. PlainEvaluation
 * walks the games of such a player against the moves randomMoves gives, and
 * expectFiguresOfPlainWalk holds evaluatePlayer's shares, shortest defeats, reached positions and
 * mistakes against that walk. The player holds MarkLearner and its opponent MarkTeacher. Cells
 * come in two numberings, board and table, which toBoard and toTable convert.
 */
#include "game/evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "driver/moves.h"
#include "driver/training.h"
#include "game/judge.h"
#include "game/positions.h"
#include "support/fixtures.h"

namespace ttt {
namespace {

// How the learner of `second` plays after the program's ten test blocks, judged.
Evaluation programsLearnerJudged(std::uint32_t second) {
    Learner learner(support::fixedClock(second));
    trainUntilFinished(learner, 10);
    return evaluatePlayer([&](const Board& position) {
        PlayerMoves moves;
        moves.add(greedyCellOn(learner, position));
        return moves;
    });
}

// The figures again, the slow and plain way: every opponent choice walked anew, nothing
// remembered, and outcomes by plain minimax.
struct PlainShares {
    double win = 0;
    double draw = 0;
    double loss = 0;
};

// Three recursive walks with one rule for the moves: the player is asked when MarkLearner is to
// move, randomMoves otherwise. Each judges a child before going into it, so the board passed in
// must still be open.
class PlainEvaluation {
public:
    explicit PlainEvaluation(const Player& player) : player_(player) {}

    // Averages the children's shares, each move weighing the same: with nine moves a branch counts
    // for 1/9, and each of eight replies below it for 1/72 of the whole. The three shares add up
    // to 1, but for rounding.
    PlainShares shares(const Board& board, Mark mover) const {
        const PlayerMoves moves = mover == MarkLearner ? player_(board) : randomMoves(board);
        PlainShares total;
        for (const BoardCell cell : moves) {
            const Board child = withMark(board, cell, mover);
            const GameResult result = judge(child);
            const PlainShares got = result == ResultOpen          ? shares(child, other(mover))
                                    : result == ResultDraw        ? PlainShares{0, 1, 0}
                                    : result == ResultLearnerWins ? PlainShares{1, 0, 0}
                                                                  : PlainShares{0, 0, 1};
            total.win += got.win / moves.size();
            total.draw += got.draw / moves.size();
            total.loss += got.loss / moves.size();
        }
        return total;
    }

    // The fewest opponent moves to a win, or a large number.
    int fewest(const Board& board, Mark mover) const {
        const PlayerMoves moves = mover == MarkLearner ? player_(board) : randomMoves(board);
        // A branch without a defeat returns Never, and adding the opponent's move to it gives
        // 1001, which the minimum below brings back to 1000. A caller can therefore test for
        // exactly Never.
        int best = Never;
        for (const BoardCell cell : moves) {
            const Board child = withMark(board, cell, mover);
            const int counted = mover == MarkTeacher ? 1 : 0;
            const GameResult result = judge(child);
            if (result == ResultTeacherWins) {
                best = std::min(best, counted);
            } else if (result == ResultOpen) {
                best = std::min(best, fewest(child, other(mover)) + counted);
            }
        }
        return best;
    }

    // Gathers the open boards on which the player has to move. Those with the opponent to move are
    // passed through without being recorded.
    void reach(const Board& board, Mark mover, std::set<Board>& reached) const {
        // A board already in the set had its continuations followed at the first visit, so another
        // order of moves that leads to it can stop here.
        if (mover == MarkLearner && !reached.insert(board).second) {
            return;
        }
        const PlayerMoves moves = mover == MarkLearner ? player_(board) : randomMoves(board);
        for (const BoardCell cell : moves) {
            const Board child = withMark(board, cell, mover);
            if (judge(child) == ResultOpen) {
                reach(child, other(mover), reached);
            }
        }
    }

    // Above any real count: on nine cells the opponent places at most five marks.
    static constexpr int Never = 1000;

private:
    static Mark other(Mark mover) { return mover == MarkLearner ? MarkTeacher : MarkLearner; }
    const Player& player_;
};

Outcome outcomeOf(const Board& position, BoardCell cell) {
    return support::plainOutcome(position, cell, MarkLearner);
}

void expectFiguresOfPlainWalk(const Player& player, const std::string& what) {
    const Evaluation evaluation = evaluatePlayer(player);
    const PlainEvaluation plain(player);
    for (const auto& [opener, shares, beaten] :
         {std::tuple{MarkLearner, evaluation.randomWhenOpening, evaluation.beatenWhenOpening},
          std::tuple{MarkTeacher, evaluation.randomWhenOpponentOpens,
                     evaluation.beatenWhenOpponentOpens}}) {
        const PlainShares expected = plain.shares(EmptyBoard, opener);
        // The plain walk adds rounded doubles, hence the small tolerance; the evaluator's shares
        // are whole numbers over ShareDenominator, so their sum is compared exactly.
        EXPECT_NEAR(fractionOf(shares.win), expected.win, 1e-12) << what;
        EXPECT_NEAR(fractionOf(shares.draw), expected.draw, 1e-12) << what;
        EXPECT_NEAR(fractionOf(shares.loss), expected.loss, 1e-12) << what;
        EXPECT_EQ(shares.win + shares.draw + shares.loss, ShareDenominator) << what;
        const int fewest = plain.fewest(EmptyBoard, opener);
        ASSERT_EQ(beaten.has_value(), fewest != PlainEvaluation::Never) << what;
        if (beaten) {
            EXPECT_EQ(beaten->opponentMoves, fewest) << what;
            // The game shown is one where the opponent wins with that many moves.
            Board board = EmptyBoard;
            Mark mover = opener;
            int opponentMoves = 0;
            for (const TableCell cell : beaten->game) {
                // Each move must find the game still open and its cell empty, so the win can only
                // come with the last move.
                ASSERT_EQ(judge(board), ResultOpen) << what;
                ASSERT_EQ(markAt(board, cell), MarkEmpty) << what;
                opponentMoves += mover == MarkTeacher;
                board = withMark(board, cell, mover);
                mover = mover == MarkLearner ? MarkTeacher : MarkLearner;
            }
            EXPECT_EQ(judge(board), ResultTeacherWins) << what;
            EXPECT_EQ(opponentMoves, fewest) << what;
        }
    }
    std::set<Board> reached;
    // Both walks can share one set: with the player to move, the marks are equal in number if it
    // opened, and the opponent has one more if not, so no board belongs to both.
    plain.reach(EmptyBoard, MarkLearner, reached);
    plain.reach(EmptyBoard, MarkTeacher, reached);
    EXPECT_EQ(evaluation.reached, reached.size()) << what;
    std::size_t missed = 0;
    std::size_t thrown = 0;
    for (const Board& position : reached) {
        Outcome best = OutcomeLoss;
        for (int k = 0; k < CellCount; ++k) {
            if (markAt(position, BoardCell(k)) == MarkEmpty) {
                best = std::max(best, outcomeOf(position, BoardCell(k)));
            }
        }
        const PlayerMoves moves = player(position);
        // A position counts once however many of its moves err, and under one heading at most.
        // Where a win is to be had, any other outcome misses it, even a loss; a draw is thrown
        // away only where a draw was the best.
        bool misses = false;
        bool throws = false;
        for (const BoardCell cell : moves) {
            const Outcome outcome = outcomeOf(position, cell);
            misses = misses || (best == OutcomeWin && outcome != OutcomeWin);
            throws = throws || (best == OutcomeDraw && outcome == OutcomeLoss);
        }
        missed += misses;
        thrown += throws;
    }
    EXPECT_EQ(evaluation.missedWins.size(), missed) << what;
    EXPECT_EQ(evaluation.thrownDraws.size(), thrown) << what;
    // The figures alone, found without the mistakes' lists and the beatings' games.
    EXPECT_EQ(evaluateFigures(player), figuresOf(evaluation)) << what;
    for (const auto* mistakes : {&evaluation.missedWins, &evaluation.thrownDraws}) {
        for (const Mistake& mistake : *mistakes) {
            EXPECT_TRUE(reached.contains(mistake.position)) << what;
            for (const TableCell cell : mistake.better) {
                EXPECT_GT(outcomeOf(mistake.position, toBoard(cell)),
                          outcomeOf(mistake.position, toBoard(mistake.taken)))
                    << what;
            }
        }
    }
}

// Gives one answer a board, the empty cell of the lowest board index, whatever the lines demand.
// The position must have an empty cell: on a full board the index would be one past the last.
PlayerMoves lowestEmptyCell(const Board& position) {
    PlayerMoves moves;
    moves.add(BoardCell(static_cast<int>(std::find(position.begin(), position.end(), MarkEmpty) -
                                         position.begin())));
    return moves;
}

TEST(Evaluation, TheFiguresAreThoseOfAPlainWalkOverEveryChoice) {
    expectFiguresOfPlainWalk(lowestEmptyCell, "the lowest empty cell");
    expectFiguresOfPlainWalk(perfectMoves, "perfect play");
    expectFiguresOfPlainWalk(randomMoves, "random moves");
    for (const std::time_t second : {1767225600, 1767225619, 1767225702}) {
        Learner learner(support::fixedClock(second));
        trainUntilFinished(learner, 10);
        expectFiguresOfPlainWalk(
            [&](const Board& position) {
                PlayerMoves moves;
                moves.add(greedyCellOn(learner, position));
                return moves;
            },
            "the learner of " + std::to_string(second));
    }
}

// The scale beside a learner's figures: a random mover loses 43.7 % against a random
// opponent, and a perfect player none, is never beaten and never errs.
TEST(Evaluation, ARandomMoverAndAPerfectPlayerGiveTheScale) {
    const Evaluation random = evaluatePlayer(randomMoves);
    // When both sides move at random, the opener wins about 58.5 % of the games and the second
    // player 28.8 %. Opening half the time, a player thus loses (28.8 + 58.5) / 2 = 43.65 %.
    EXPECT_NEAR(fractionOf(random.random.loss), 0.4365, 0.0001);
    EXPECT_EQ(random.reached, positionsLearnerFaces().size());
    ASSERT_TRUE(random.beatenWhenOpening && random.beatenWhenOpponentOpens);
    // Three marks are the least that make a line, so no player can be beaten sooner.
    EXPECT_EQ(random.beatenWhenOpening->opponentMoves, 3);
    EXPECT_EQ(random.beatenWhenOpponentOpens->opponentMoves, 3);
    const Evaluation perfect = evaluatePlayer(perfectMoves);
    EXPECT_EQ(perfect.random.loss, 0u);
    EXPECT_FALSE(perfect.beatenWhenOpening);
    EXPECT_FALSE(perfect.beatenWhenOpponentOpens);
    EXPECT_TRUE(perfect.missedWins.empty());
    EXPECT_TRUE(perfect.thrownDraws.empty());
}

// The learner of 1767225619, whose test games are all drawn: against a random opponent it
// loses 43.1 %, every opponent can beat it in three moves, and in 201 of the 455 positions
// it can meet it misses a win or throws a draw away.
TEST(Evaluation, AHundredPercentLearnerStillLosesToARandomMover) {
    const Evaluation evaluation = programsLearnerJudged(1767225619);
    EXPECT_NEAR(fractionOf(evaluation.random.loss), 0.431, 0.0005);
    EXPECT_EQ(evaluation.beatenWhenOpening->opponentMoves, 3);
    EXPECT_EQ(evaluation.beatenWhenOpponentOpens->opponentMoves, 3);
    EXPECT_EQ(evaluation.reached, 455u);
    EXPECT_EQ(evaluation.missedWins.size() + evaluation.thrownDraws.size(), 201u);
}

// The shares are exact, and a share halfway between two tenths of a percent rounds to the
// even one, as printf rounds an exact value; any other to the nearer.
TEST(Shares, RoundToTheNearerTenthAndATieToTheEvenOne) {
    struct Case {
        std::uint64_t numerator, denominator;
        std::int32_t tenths;
    };
    // In tenths of a percent, 3375/10000 is 337.5 and goes up to the even 338, 3125/10000 is 312.5
    // and goes down to 312, and 3/2000 is 1.5 and gives 2. Thirds are no ties: 333.3 gives 333,
    // 666.7 gives 667.
    const Case cases[] = {
        {3375, 10000, 338}, {3125, 10000, 312}, {1875, 10000, 188},  {625, 10000, 62},
        {1, 2000, 0},       {3, 2000, 2},       {1, 3, 333},         {2, 3, 667},
        {0, 1, 0},          {1, 1, 1000},       {9995, 10000, 1000}, {9985, 10000, 998},
    };
    for (const Case& c : cases) {
        // The denominator must divide ShareDenominator without remainder; otherwise the share
        // built below would be truncated, and a tie would no longer be one.
        ASSERT_EQ(ShareDenominator % c.denominator, 0u);
        EXPECT_EQ(tenthsOfPercent(ShareDenominator / c.denominator * c.numerator), c.tenths)
            << c.numerator << "/" << c.denominator;
    }
    EXPECT_EQ(tenthsOfPercent(ShareDenominator / 10000 * 3375 - 1), 337) << "below the tie";
    EXPECT_EQ(tenthsOfPercent(ShareDenominator / 10000 * 3125 + 1), 313) << "above the tie";
}

// The mistakes stand fewest marks first, then in the order of their boards' numbers, as
// evaluate --list shows them.
TEST(Evaluation, ListsMistakesFewestMarksFirstThenInBoardOrder) {
    const Evaluation evaluation = programsLearnerJudged(1767225702);
    for (const auto* mistakes : {&evaluation.missedWins, &evaluation.thrownDraws}) {
        ASSERT_GT(mistakes->size(), 10u);
        for (std::size_t i = 1; i < mistakes->size(); ++i) {
            const Board& before = (*mistakes)[i - 1].position;
            const Board& after = (*mistakes)[i].position;
            const int marksBefore = 9 - support::countMarks(before, MarkEmpty);
            const int marks = 9 - support::countMarks(after, MarkEmpty);
            ASSERT_LE(marksBefore, marks) << i;
            if (marksBefore == marks) {
                // Strictly less, so a position listed twice fails as well.
                ASSERT_LT(boardNumber(before), boardNumber(after)) << i;
            }
        }
    }
}

// A perfect player takes, among the cells of the best outcome, the first in table order.
TEST(Evaluation, APerfectPlayerTakesTheFirstOfItsBestCells) {
    std::size_t ties = 0;
    for (const Board& position : positionsLearnerFaces()) {
        Outcome best = OutcomeLoss;
        std::vector<TableCell> bestCells;
        // Going through the cells in table order leaves the first of the best at the front of
        // bestCells. A better outcome empties the list: draw, loss, win, win leave the third and
        // fourth cells, and the third is expected.
        for (int t = 0; t < CellCount; ++t) {
            if (markAt(position, TableCell(t)) != MarkEmpty) {
                continue;
            }
            const Outcome outcome = outcomeOf(position, toBoard(TableCell(t)));
            if (bestCells.empty() || outcome > best) {
                best = outcome;
                bestCells.clear();
            }
            if (outcome == best) {
                bestCells.push_back(TableCell(t));
            }
        }
        const PlayerMoves moves = perfectMoves(position);
        ASSERT_EQ(moves.size(), 1);
        ASSERT_EQ(toTable(moves[0]), bestCells.front());
        ties += bestCells.size() > 1;
    }
    // Guards the test itself: without many ties, a player that picked any best cell would pass
    // too.
    EXPECT_GT(ties, 1000u) << "positions where the first of several is taken";
}

}  // namespace
}  // namespace ttt
