#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/interrupt.h"
#include "driver/learner.h"
#include "lab/play_record.h"

namespace ttt::lab {

// Who opens each game of a session: the person always, the learner always, or the person
// the odd games and the learner the even ones, as in a test block.
enum class Opener { You, Learner, Alternate };
bool personOpens(Opener first, int game);

// How a session is played and shown.
struct PlaySettings {
    std::uint32_t second = 0;
    std::int32_t blocks = 0;
    Opener first = Opener::Alternate;
    bool learn = false;   // the learner learns from every finished game
    bool screen = false;  // one screen redrawn in place, else line by line
    bool colour = false;  // on the screen, the winning line in colour too
};

// Teaches the learner a finished game as training teaches it: a trace of each of its own
// moves, from the position it faced, and the game's reward, -1 when it lost and +1
// otherwise. An abandoned game teaches nothing.
void learnFrom(Learner& learner, const PlayedGame& game);

// Plays a recorded game again against the learner, silently: each of its moves must be the
// learner's greedy move as it stands, and with `learn` a finished game then teaches it.
// Returns what does not match, or none.
std::optional<std::string> replayGame(Learner& learner, const PlayedGame& game, bool learn);

// The tally of a session, from the person's side.
struct Tally {
    int won = 0;
    int drawn = 0;
    int lost = 0;
    int abandoned = 0;
    // "won 1, drew 0 and lost 2 of 3 games", and ", and abandoned 1" when any was.
    std::string text() const;
};

// A session of play: the person plays C against the learner's A until the input ends, q,
// Ctrl-C (which `interrupts` watches) or output that cannot be written. `games` are the
// record's so far, which the session's games follow.
class PlaySession {
public:
    PlaySession(const cli::Environment& environment, Learner& learner, PlaySettings settings,
                const cli::Interrupts& interrupts, std::vector<PlayedGame> games);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    void run();

    const std::vector<PlayedGame>& games() const { return games_; }
    const Tally& tally() const { return tally_; }

    class View;

private:
    // Plays game `number`; returns whether the session goes on.
    bool playGame(int number);
    // The person's move, after the commands that come before it; none when the session
    // ends. `game` may lose moves to undo, or end abandoned.
    enum class Turn { Moved, Abandoned, Ended };
    Turn personsTurn(PlayedGame& game);
    void learnersMove(PlayedGame& game);
    // The learner's scores on `board`, a position it faces, and why it takes its cell.
    std::string whyText(const Board& board);
    void gameEnded(const PlayedGame& game);

    const cli::Environment& environment_;
    Learner& learner_;
    PlaySettings settings_;
    std::vector<PlayedGame> games_;
    Tally tally_;
    std::string lastWhy_;  // the learner's scores for its last move of the game, as text
    std::unique_ptr<View> view_;
};

}  // namespace ttt::lab
