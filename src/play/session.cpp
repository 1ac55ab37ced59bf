/*
 * Runs games between a person and a trained learner and turns each command into a Reply of the
 * events it caused. A move by the person leads to learnerPlays, which lets the learner answer and,
 * when the game is over, tallies it, keeps it, teaches it if asked and calls beginGame, which
 * calls learnerPlays in turn. start comes before the other commands, since it sets up the first
 * game. replayGame stands apart from the session and checks a kept game against the learner's
 * present choices.
 */
#include "play/session.h"

#include <cassert>

#include "cli/format.h"
#include "driver/moves.h"
#include "driver/training.h"
#include "explain/notation.h"

namespace ttt::play {

namespace {

// What the learner makes of `board` and why, encoded into its pool.
LearnersMove learnersMoveOn(Learner& learner, const Board& board) {
    explain::Choice choice = explain::choiceOn(board, learner.pool, learner.cellTables);
    explain::Decision decision = explain::decisionOf(choice, learner.cellTables, learner.pool);
    return LearnersMove{.position = board, .choice = std::move(choice), .decision = decision};
}

}  // namespace

bool personOpens(Opener first, int game) {
    switch (first) {
        case Opener::Person:
            return true;
        case Opener::Learner:
            return false;
        case Opener::Alternate:
            break;
    }
    // The person plays the teacher's side, and opens when the teacher would.
    return teacherOpensTestGame(game);
}

std::string Tally::text() const {
    std::string text =
        cli::format("won %d, drew %d and lost %d of %s", won, drawn, lost,
                    cli::countOf(static_cast<std::uint64_t>(won + drawn + lost), "game").c_str());
    return abandoned > 0 ? text + cli::format(", and abandoned %d", abandoned) : text;
}

// Numbering goes on from the record, and alternation with it: after three recorded games the next
// is number 4, which the learner opens. games_ is declared before recorded_ and number_, so it is
// filled before they read its size. The tally starts at zero and leaves the record's games out.
Session::Session(Learner& learner, SessionSettings settings, std::vector<Game> played)
    : learner_(learner),
      settings_(settings),
      games_(std::move(played)),
      recorded_(games_.size()),
      number_(static_cast<int>(games_.size())) {}

RecordedLearner Session::recordedLearner() const {
    return RecordedLearner{.second = settings_.second,
                           .blocks = settings_.blocks,
                           .learning = settings_.learn,
                           .settings = settings_.training};
}

Reply Session::start() {
    Reply reply;
    beginGame(reply);
    return reply;
}

void Session::beginGame(Reply& reply) {
    // With a full record game_ and number_ stay as they were, and turnBegins stays false.
    if (full()) {
        reply.events.emplace_back(RecordFull{});
        return;
    }
    ++number_;
    const bool personFirst = personOpens(settings_.first, number_);
    game_ = Game(personFirst ? PersonsMark : LearnersMark);
    lastMove_.reset();
    reply.events.emplace_back(GameBegun{.number = number_, .personOpens = personFirst});
    learnerPlays(reply);
}

void Session::learnerPlays(Reply& reply) {
    while (!game_.over() && !personToMove()) {
        LearnersMove move = learnersMoveOn(learner_, game_.board());
        game_.play(move.choice.taken);
        // Copied, because the event takes `move` itself on the next line.
        lastMove_ = move;
        reply.events.emplace_back(LearnerMoved{.move = std::move(move)});
    }
    if (!game_.over()) {
        reply.turnBegins = true;
        return;
    }
    const GameResult result = game_.result();
    if (result == ResultTeacherWins) {
        ++tally_.won;
    } else if (result == ResultLearnerWins) {
        ++tally_.lost;
    } else {
        ++tally_.drawn;
    }
    games_.push_back(game_);
    // Learning comes before beginGame, so a learner that opens the next game already chooses from
    // the updated tables.
    if (settings_.learn) {
        learnFromGame(learner_, game_);
    }
    reply.events.emplace_back(GameEnded{.number = number_,
                                        .game = game_,
                                        .tally = tally_,
                                        .thrown = explain::thrownMoves(game_, LearnersMark)});
    // This calls learnerPlays again, but goes no deeper: a new game gets at most the learner's
    // opening move and then waits for the person.
    beginGame(reply);
}

Reply Session::play(TableCell cell) {
    assert(!full() && personToMove() && !game_.over());
    Reply reply;
    if (!isEmpty(game_.board(), cell)) {
        // turnBegins stays false, as the board has not changed.
        reply.events.emplace_back(CellTaken{.cell = cell});
        return reply;
    }
    game_.play(cell);
    learnerPlays(reply);
    return reply;
}

Reply Session::undo() {
    Reply reply;
    const bool personOpened = game_.firstMover() == PersonsMark;
    // Counts the person's moves while it is the person's turn. If the person opened, two moves
    // give (2 + 1) / 2 = 1; if the learner did, its lone opening gives 1 / 2 = 0 and three moves
    // give 1. A count above zero thus means that there are two moves to take back, the learner's
    // on top.
    const std::size_t personsMoves = (game_.moves().size() + (personOpened ? 1 : 0)) / 2;
    if (personsMoves == 0) {
        reply.events.emplace_back(NothingTakenBack{.personOpened = personOpened});
        return reply;
    }
    const TableCell learners = game_.moves().back();
    game_.takeBack();
    const TableCell persons = game_.moves().back();
    game_.takeBack();
    // The learner's move before them, if it made one, is the one that why tells of.
    lastMove_.reset();
    for (std::size_t m = game_.moves().size(); m-- > 0;) {
        if (game_.moverOf(m) == LearnersMark) {
            // The session teaches the learner only at a game's end, so within the game the tables
            // are still those the move was chosen with.
            lastMove_ = learnersMoveOn(learner_, game_.boardAfter(m));
            break;
        }
    }
    reply.events.emplace_back(MovesTakenBack{.persons = persons, .learners = learners});
    reply.turnBegins = true;
    return reply;
}

Reply Session::abandon() {
    Reply reply;
    // An abandoned game is kept and counted, but the session does not teach it to the learner.
    game_.abandon();
    games_.push_back(game_);
    ++tally_.abandoned;
    reply.events.emplace_back(GameAbandoned{.number = number_});
    beginGame(reply);
    return reply;
}

Reply Session::hint() const {
    Reply reply;
    reply.events.emplace_back(
        Hint{.board = game_.board(), .cells = explain::adviceOn(game_.board(), PersonsMark)});
    return reply;
}

Reply Session::why() const {
    Reply reply;
    reply.events.emplace_back(Why{.move = lastMove_});
    return reply;
}

std::optional<std::string> replayGame(Learner& learner, const Game& game, bool learn) {
    for (std::size_t m = 0; m < game.moves().size(); ++m) {
        if (game.moverOf(m) != LearnersMark) {
            continue;
        }
        const Board& position = game.boardAfter(m);
        const explain::Choice choice =
            explain::choiceOn(position, learner.pool, learner.cellTables);
        // A mismatch returns before any learning. With `learn`, games must be replayed in the
        // record's order, since each can change the learner's choices in the next.
        if (choice.taken != game.moves()[m]) {
            return "on " + explain::positionText(position) + " the learner takes " +
                   cellName(choice.taken) + ", not " + cellName(game.moves()[m]);
        }
    }
    if (learn) {
        learnFromGame(learner, game);
    }
    return std::nullopt;
}

}  // namespace ttt::play
