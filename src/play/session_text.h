#pragma once

#include <string>
#include <vector>

#include "play/session.h"

namespace ttt::play {

// What a session says, in the words that every front end shows.

// Which learner the person plays, and what it has played and learns: the learner's heading,
// then, when the record had games, "It has played the 3 games of the record.", and with
// learning "It learns from every game you finish."
std::string sessionHeading(const Session& session);

// How a finished game ended for the person: "You won.", "The learner won." or "A draw."
std::string endText(const Game& game);

// The line that an event adds to the session's messages, with its line ends, or none for an
// event that a front end shows otherwise (a game begun or ended, whose note on thrown
// moves is thrownText).
std::string messageText(const Event& event, const SessionSettings& settings);

// After a game: every move of the learner's that threw a win or a draw away, and the
// explain command that shows why (unless the learner has learned since), on lines of its
// own, whole; empty when none did.
std::string thrownText(const GameEnded& ended, const SessionSettings& settings);

// The explain command that shows the session's learner on `position`, as the parts of
// commandText: its second, blocks and every setting that is not the program's.
std::vector<std::string> explainCommand(const SessionSettings& settings, const Board& position);

}  // namespace ttt::play
