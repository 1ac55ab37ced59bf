#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "driver/learner.h"
#include "explain/advice.h"
#include "explain/choice.h"
#include "explain/decision.h"
#include "game/game.h"
#include "play/record.h"

namespace ttt::play {

// Who opens each game of a session: the person always, the learner always, or the person
// the odd games and the learner the even ones, as in a test block.
enum class Opener { Person, Learner, Alternate };
bool personOpens(Opener first, int game);

// The person plays the teacher's side, C, and the learner its own, A.
inline constexpr Mark PersonsMark = MarkTeacher;
inline constexpr Mark LearnersMark = MarkLearner;

// How a session is played: against which learner, who opens, and whether the learner
// learns from every finished game.
struct SessionSettings {
    std::uint32_t second = 0;
    std::int32_t blocks = 0;
    TrainingSettings training;
    Opener first = Opener::Alternate;
    bool learn = false;
};

// The tally of a session, from the person's side.
struct Tally {
    int won = 0;
    int drawn = 0;
    int lost = 0;
    int abandoned = 0;
    // "won 1, drew 0 and lost 2 of 3 games", and ", and abandoned 1" when any was.
    std::string text() const;
};

// A move of the learner's: the position it faced, what it made of it and why.
struct LearnersMove {
    Board position{};
    explain::Choice choice;
    explain::Decision decision;
};

// What happens in a session, in the order in which it happens.
struct GameBegun {
    int number = 0;  // counted from 1 over the record's games and the session's
    bool personOpens = true;
};
struct LearnerMoved {
    LearnersMove move;
};
// A game ended with a line or a full board: the tally after it, and every move of the
// learner's that threw a win or a draw away under perfect play. With learning, the learner
// has learned from it.
struct GameEnded {
    int number = 0;
    Game game;
    Tally tally;
    std::vector<explain::ThrownMove> thrown;
};
struct GameAbandoned {
    int number = 0;
};
// The record holds as many games as a record may: the session is over.
struct RecordFull {};
struct CellTaken {
    TableCell cell{0};
};
// The person's last move and the learner's answer, taken back. With `learnersMove`, the
// learner's move before them, which `why` now tells of.
struct MovesTakenBack {
    TableCell persons{0};
    TableCell learners{0};
};
// Nothing to take back, as the person has not moved in this game.
struct NothingTakenBack {
    bool personOpened = true;
};
// Perfect play's outcome of every empty cell for the person.
struct Hint {
    Board board{};
    std::vector<explain::CellAdvice> cells;
};
// Why the learner made its last move of the game, if it made one.
struct Why {
    std::optional<LearnersMove> move;
};
using Event = std::variant<GameBegun, LearnerMoved, GameEnded, GameAbandoned, RecordFull, CellTaken,
                           MovesTakenBack, NothingTakenBack, Hint, Why>;

// What a command did: its events, and whether the person now begins a turn on a board that
// changed (the position to show).
struct Reply {
    std::vector<Event> events;
    bool turnBegins = false;
};

// A session of play: the person plays C against a trained learner's greedy A, game after
// game, until its record is full. It takes the person's commands and tells what happened;
// it reads and writes nothing. The learner is the session's to play and, with learning, to
// teach.
class Session {
public:
    // `played` are a record's games, already played against the learner (see replayGame);
    // the session's games follow them.
    Session(Learner& learner, SessionSettings settings, std::vector<Game> played = {});

    // Begins the first game: the learner's opening move if it opens.
    Reply start();

    // The person's move into `cell`, then the learner's answer; a game that ends is
    // tallied, learned from with learning, and the next one begins.
    Reply play(TableCell cell);
    // Takes back the person's last move and the learner's answer to it.
    Reply undo();
    // Abandons the game and begins the next.
    Reply abandon();
    // Perfect play's outcome of each empty cell for the person.
    Reply hint() const;
    // The learner's scores and reasons for its last move of the game.
    Reply why() const;

    // Whether the record holds as many games as it may: then no game is in progress, and
    // the session takes no more commands.
    bool full() const { return games_.size() >= MostRecordedGames; }

    const Learner& learner() const { return learner_; }
    const SessionSettings& settings() const { return settings_; }
    const Game& game() const { return game_; }
    int gameNumber() const { return number_; }
    bool personToMove() const { return game_.toMove() == PersonsMark; }
    const Tally& tally() const { return tally_; }
    // Every game of the record and of the session, finished or abandoned, but the one in
    // progress.
    const std::vector<Game>& games() const { return games_; }
    // The games that came from the record.
    std::size_t recordedGames() const { return recorded_; }
    // The learner of the record that the session's games make.
    RecordedLearner recordedLearner() const;

private:
    void beginGame(Reply& reply);
    // Lets the learner move while it is its turn, then ends a finished game.
    void learnerPlays(Reply& reply);

    Learner& learner_;
    SessionSettings settings_;
    std::vector<Game> games_;
    std::size_t recorded_ = 0;
    Game game_;
    int number_ = 0;
    Tally tally_;
    std::optional<LearnersMove> lastMove_;  // the learner's last move of the game
};

// Plays a recorded game again against the learner: each of its moves must be the learner's
// greedy move as it stands, and with `learn` a finished game then teaches it. Returns what
// does not match ("on .../.C./... the learner takes a1, not b2"), or none.
std::optional<std::string> replayGame(Learner& learner, const Game& game, bool learn);

}  // namespace ttt::play
