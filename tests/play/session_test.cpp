#include "play/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <variant>
#include <vector>

#include "driver/training.h"
#include "explain/choice.h"
#include "learning/cell_table.h"
#include "support/fixtures.h"

namespace ttt::play {
namespace {

constexpr std::uint32_t Second = 1767225619;

SessionSettings settingsOf(Opener first, bool learn) {
    return {.second = Second, .blocks = 10, .training = {}, .first = first, .learn = learn};
}

template <typename Event>
std::vector<Event> eventsOf(const Reply& reply) {
    std::vector<Event> found;
    for (const play::Event& event : reply.events) {
        if (const auto* wanted = std::get_if<Event>(&event)) {
            found.push_back(*wanted);
        }
    }
    return found;
}

// The first empty cell of `order` on the game's board: a person who plays by a fixed order.
TableCell firstOf(const Session& session, const std::vector<int>& order) {
    for (const int t : order) {
        if (isEmpty(session.game().board(), TableCell(t))) {
            return TableCell(t);
        }
    }
    return TableCell(-1);
}

// The session plays the learner's greedy moves: each one is the choice on its position,
// told with that choice, and the game the session keeps is the one played.
TEST(Session, TheLearnerAnswersEachMoveWithItsGreedyChoice) {
    const std::unique_ptr<Learner> learner = trainedLearner(Second, 10);
    const std::unique_ptr<Learner> judge = trainedLearner(Second, 10);
    Session session(*learner, settingsOf(Opener::Learner, false));
    Reply reply = session.start();
    ASSERT_EQ(eventsOf<GameBegun>(reply).size(), 1u);
    EXPECT_FALSE(eventsOf<GameBegun>(reply)[0].personOpens);
    EXPECT_TRUE(reply.turnBegins);
    for (int moves = 0; moves < 3; ++moves) {
        const std::vector<LearnerMoved> moved = eventsOf<LearnerMoved>(reply);
        ASSERT_EQ(moved.size(), 1u);
        const LearnersMove& move = moved[0].move;
        const explain::Choice choice =
            explain::choiceOn(move.position, judge->pool, judge->cellTables);
        EXPECT_EQ(move.choice.taken, choice.taken);
        EXPECT_EQ(move.decision.taken.cell, choice.taken);
        EXPECT_EQ(session.game().moves().back(), choice.taken);
        if (!eventsOf<GameEnded>(reply).empty()) {
            break;
        }
        reply = session.play(firstOf(session, {4, 0, 8, 2, 6, 1, 3, 5, 7}));
    }
}

// A taken cell is refused and changes nothing; undo takes back the person's move and the
// learner's answer, and why then tells of the learner's move before them.
TEST(Session, UndoTakesBackAMoveAndItsAnswerAndWhyFollows) {
    const std::unique_ptr<Learner> learner = trainedLearner(Second, 10);
    Session session(*learner, settingsOf(Opener::Person, false));
    session.start();
    EXPECT_EQ(eventsOf<NothingTakenBack>(session.undo())[0].personOpened, true);
    EXPECT_FALSE(eventsOf<Why>(session.why())[0].move) << "the learner has not moved yet";
    session.play(TableCell(4));
    const Board afterOne = session.game().board();
    const Why first = eventsOf<Why>(session.why())[0];
    ASSERT_TRUE(first.move);
    const Reply taken = session.play(TableCell(4));
    ASSERT_EQ(eventsOf<CellTaken>(taken).size(), 1u);
    EXPECT_FALSE(taken.turnBegins);
    EXPECT_EQ(session.game().board(), afterOne);
    session.play(firstOf(session, {0, 2, 6, 8, 1, 3, 5, 7}));
    const Reply back = session.undo();
    const std::vector<MovesTakenBack> undone = eventsOf<MovesTakenBack>(back);
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_TRUE(back.turnBegins);
    EXPECT_EQ(session.game().board(), afterOne);
    const Why again = eventsOf<Why>(session.why())[0];
    ASSERT_TRUE(again.move);
    EXPECT_EQ(again.move->position, first.move->position);
    EXPECT_EQ(again.move->choice.taken, first.move->choice.taken);
    session.undo();
    EXPECT_EQ(session.game().board(), EmptyBoard);
    EXPECT_FALSE(eventsOf<Why>(session.why())[0].move);
}

// When the learner opens, undo keeps its opening; a hint is perfect play's outcome of every
// empty cell for the person.
TEST(Session, UndoKeepsTheLearnersOpeningAndAHintCoversEveryEmptyCell) {
    const std::unique_ptr<Learner> learner = trainedLearner(Second, 10);
    Session session(*learner, settingsOf(Opener::Learner, false));
    session.start();
    const Board opened = session.game().board();
    EXPECT_FALSE(eventsOf<NothingTakenBack>(session.undo())[0].personOpened);
    session.play(firstOf(session, {4, 0}));
    session.undo();
    EXPECT_EQ(session.game().board(), opened);
    const Hint hint = eventsOf<Hint>(session.hint())[0];
    EXPECT_EQ(hint.board, opened);
    ASSERT_EQ(hint.cells.size(), 8u);
    for (const explain::CellAdvice& advice : hint.cells) {
        EXPECT_EQ(advice.outcome, support::plainOutcome(opened, toBoard(advice.cell), MarkTeacher));
    }
}

// Plays games to their end by a fixed order of cells, so that they end in every way; each
// end is tallied, and with learning each finished game teaches the learner what training
// would (its own learnFromGame) and an abandoned one nothing.
TEST(Session, EveryEndIsTalliedAndTaughtAndAnAbandonedGameIsNot) {
    const std::unique_ptr<Learner> learner = trainedLearner(Second, 10);
    const std::unique_ptr<Learner> plain = trainedLearner(Second, 10);
    Session session(*learner, settingsOf(Opener::Alternate, true));
    session.start();
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8}, {4, 0, 8, 2, 6, 1, 3, 5, 7}, {2, 4, 6, 0, 8, 1, 3, 5, 7},
        {8, 7, 6, 5, 4, 3, 2, 1, 0}, {1, 3, 5, 7, 0, 2, 6, 8, 4}, {6, 4, 2, 0, 8, 3, 5, 1, 7}};
    std::vector<GameResult> ends;
    for (std::size_t round = 0; ends.size() < 12 && round < 60; ++round) {
        const std::vector<int>& order = orders[round % orders.size()];
        if (round == 3) {
            const CellTables before = copyOfCellTables(learner->cellTables);
            const Reply abandoned = session.abandon();
            ASSERT_EQ(eventsOf<GameAbandoned>(abandoned).size(), 1u);
            for (int t = 0; t < CellCount; ++t) {
                ASSERT_EQ(learner->cellTables[t]->countBoth, before[t]->countBoth);
            }
            continue;
        }
        for (;;) {
            const Reply reply = session.play(firstOf(session, order));
            const std::vector<GameEnded> ended = eventsOf<GameEnded>(reply);
            if (!ended.empty()) {
                ends.push_back(ended[0].game.result());
                learnFromGame(*plain, ended[0].game);
                break;
            }
        }
    }
    const Tally& tally = session.tally();
    EXPECT_EQ(tally.abandoned, 1);
    EXPECT_EQ(tally.won, std::count(ends.begin(), ends.end(), ResultTeacherWins));
    EXPECT_EQ(tally.lost, std::count(ends.begin(), ends.end(), ResultLearnerWins));
    EXPECT_EQ(tally.drawn, std::count(ends.begin(), ends.end(), ResultDraw));
    EXPECT_GT(tally.won, 0);
    EXPECT_GT(tally.lost + tally.drawn, 0);
    EXPECT_EQ(session.games().size(), ends.size() + 1);
    for (int t = 0; t < CellCount; ++t) {
        const CellTable& a = *learner->cellTables[t];
        const CellTable& b = *plain->cellTables[t];
        ASSERT_EQ(a.sumBoth, b.sumBoth);
        ASSERT_EQ(a.countBoth, b.countBoth);
        for (std::size_t j = 0; j < a.size; ++j) {
            ASSERT_EQ(a.meanTrue[j], b.meanTrue[j]);
            ASSERT_EQ(a.meanFalse[j], b.meanFalse[j]);
        }
    }
    EXPECT_EQ(session.gameNumber(), static_cast<int>(ends.size()) + 2) << "the next has begun";
}

// A game lost by the learner teaches it -1 in the tables of its moves, a drawn one +1: the
// reward of each end, by the sums of the records that test each taken cell's emptiness.
TEST(Session, LearningTakesTheRewardOfEachEnd) {
    const std::unique_ptr<Learner> learner = trainedLearner(Second, 10);
    Session session(*learner, settingsOf(Opener::Person, true));
    session.start();
    bool sawLoss = false;
    bool sawDraw = false;
    for (int game = 0; game < 30 && !(sawLoss && sawDraw); ++game) {
        const std::vector<int> order = game % 2 == 0 ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}
                                                     : std::vector<int>{4, 0, 8, 2, 6, 1, 3, 5, 7};
        const CellTables before = copyOfCellTables(learner->cellTables);
        for (;;) {
            const Reply reply = session.play(firstOf(session, order));
            const std::vector<GameEnded> ended = eventsOf<GameEnded>(reply);
            if (ended.empty()) {
                continue;
            }
            const Game& played = ended[0].game;
            const float reward = played.result() == ResultTeacherWins ? -1.0f : 1.0f;
            sawLoss = sawLoss || reward < 0;
            sawDraw = sawDraw || reward > 0;
            for (std::size_t m = 0; m < played.moves().size(); ++m) {
                if (played.moverOf(m) != MarkLearner) {
                    continue;
                }
                const TableCell cell = played.moves()[m];
                const std::size_t record = learner->pool.slotOf(baseSubjectIndex(MarkEmpty, cell));
                EXPECT_EQ(learner->cellTables[cell.index]->sumTrue[record],
                          before[cell.index]->sumTrue[record] + reward);
            }
            break;
        }
    }
    EXPECT_TRUE(sawLoss && sawDraw);
}

// A session whose record is full takes no more games: it says so, and its record reads back.
TEST(Session, EndsWhenItsRecordIsFull) {
    const std::unique_ptr<Learner> learner = trainedLearner(Second, 10);
    Game abandoned(MarkTeacher);
    abandoned.abandon();
    Session session(*learner, settingsOf(Opener::Person, false),
                    std::vector<Game>(MostRecordedGames - 1, abandoned));
    EXPECT_FALSE(session.full());
    session.start();
    const Reply reply = session.abandon();
    EXPECT_EQ(eventsOf<RecordFull>(reply).size(), 1u);
    EXPECT_TRUE(eventsOf<GameBegun>(reply).empty());
    EXPECT_TRUE(session.full());
    const std::string text = recordText(session.recordedLearner(), session.games());
    EXPECT_EQ(readRecord(text, "r").games.size(), MostRecordedGames);
}

TEST(Tally, SaysEveryCountAndTheAbandonedWhenAny) {
    EXPECT_EQ((Tally{.won = 1, .drawn = 0, .lost = 0, .abandoned = 0}).text(),
              "won 1, drew 0 and lost 0 of 1 game");
    EXPECT_EQ((Tally{.won = 0, .drawn = 2, .lost = 1, .abandoned = 2}).text(),
              "won 0, drew 2 and lost 1 of 3 games, and abandoned 2");
}

TEST(Opener, AlternateLetsThePersonOpenTheOddGames) {
    EXPECT_TRUE(personOpens(Opener::Alternate, 1));
    EXPECT_FALSE(personOpens(Opener::Alternate, 2));
    EXPECT_TRUE(personOpens(Opener::Person, 2));
    EXPECT_FALSE(personOpens(Opener::Learner, 1));
}

}  // namespace
}  // namespace ttt::play
