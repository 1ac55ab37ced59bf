#include "play/record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ttt::play {
namespace {

Game gameOf(Mark first, const std::vector<int>& cells, bool abandoned = false) {
    Game game(first);
    for (const int t : cells) {
        game.play(TableCell(t));
    }
    if (abandoned) {
        game.abandon();
    }
    return game;
}

// Settings that are not the program's are kept in the record's first line and read back.
TEST(Record, KeepsTheLearnersSettings) {
    const std::vector<RecordedLearner> learners = {
        {.second = 7, .blocks = 3, .learning = false, .settings = {}},
        {.second = 4294967295,
         .blocks = 1000,
         .learning = true,
         .settings = {.opponent = {.randomPercent = 40}, .attempts = 100'000, .interval = 60}},
        {.second = 0,
         .blocks = 1,
         .learning = true,
         .settings = {.opponent = {}, .attempts = 8000, .interval = 100'000}},
    };
    for (const RecordedLearner& learner : learners) {
        const std::string text = recordText(learner, {});
        EXPECT_EQ(readRecord(text, "record.txt").learner, learner) << text;
    }
    EXPECT_EQ(recordText(learners[1], {}),
              "tictactoe-lab play record: second 4294967295, blocks 1000, opponent mixed:40, "
              "attempts 100000, interval 60, learning\n");
}

// Every way a game ends is written from the person's side and read back as the same game.
TEST(Record, WritesEveryEndAndReadsTheSameGamesBack) {
    const RecordedLearner learner{.second = 5, .blocks = 10, .learning = true, .settings = {}};
    const std::vector<Game> games = {
        gameOf(MarkTeacher, {0, 3, 1, 4, 2}),
        gameOf(MarkLearner, {0, 3, 1, 4, 2}),
        gameOf(MarkTeacher, {4, 0, 8, 2, 1, 7, 3, 5, 6}),
        gameOf(MarkLearner, {4, 0}, true),
        gameOf(MarkTeacher, {}, true),
    };
    const std::string text = recordText(learner, games);
    EXPECT_EQ(text,
              "tictactoe-lab play record: second 5, blocks 10, learning\n"
              "you a1 a2 b1 b2 c1 won\n"
              "learner a1 a2 b1 b2 c1 lost\n"
              "you b2 a1 c3 c1 b1 b3 a2 c2 a3 drew\n"
              "learner b2 a1 abandoned\n"
              "you abandoned\n");
    const Record read = readRecord(text, "record.txt");
    EXPECT_EQ(read.learner, learner);
    EXPECT_EQ(read.games, games);
    // With CRLF line ends, as an editor elsewhere may leave it, the record reads the same.
    std::string crlf;
    for (const char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    EXPECT_EQ(readRecord(crlf, "record.txt").games, games);
}

// A record holds only the opponent's plain names, and a number in its place.
TEST(Record, RefusesWhatItDoesNotWrite) {
    const std::string header = "tictactoe-lab play record: second 7, blocks 10, ";
    for (const char* named :
         {"opponent mixed:0", "opponent mixed:100", "opponent mixed:050", "opponent mixed:-0",
          "opponent mixed:", "attempts 0", "attempts 100001", "interval 59", "attempts 4000x",
          "interval 200, opponent random"}) {
        EXPECT_THROW(readRecord(header + named + ", learning\n", "r"), RecordFault) << named;
    }
    EXPECT_NO_THROW(readRecord(header + "opponent mixed:5, attempts 0400, learning\n", "r"));
    // Games that no session writes: one said abandoned that its moves end, moves as digits.
    for (const char* game : {"you a1 a2 b1 b2 c1 abandoned", "you 5 1 abandoned",
                             "learner b2 12 abandoned", "you b2 a1 c3 won"}) {
        EXPECT_THROW(readRecord(header + "learning\n" + game + "\n", "r"), RecordFault) << game;
    }
}

// A record holds as many games as a session may play: the longest such record fits the limit
// that loading sets, and one game more is refused.
TEST(Record, HoldsAsManyGamesAsASessionPlaysAndNoMore) {
    const RecordedLearner learner{
        .second = 4294967295,
        .blocks = 1000,
        .learning = false,
        .settings = {.opponent = {.randomPercent = 99}, .attempts = 100'000, .interval = 100'000}};
    const std::vector<Game> longest(MostRecordedGames,
                                    gameOf(MarkLearner, {0, 4, 8, 2, 6, 3, 5, 1}, true));
    const std::string text = recordText(learner, longest);
    EXPECT_LE(text.size(), LargestRecord);
    EXPECT_EQ(readRecord(text, "r").games.size(), MostRecordedGames);
    EXPECT_THROW(readRecord(text + "you abandoned\n", "r"), RecordFault);
}

}  // namespace
}  // namespace ttt::play
