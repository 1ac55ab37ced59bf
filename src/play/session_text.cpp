/*
 * Puts a session's events and headings into the words that the person reads. messageText picks the
 * text by the event's type and passes moves, hints and reasons to the helpers above it. For a
 * game's beginning and end it returns an empty string; endText and thrownText word the end
 * instead. The functions only build strings from what they are given and leave the session as it
 * is.
 */
#include "play/session_text.h"

#include <array>
#include <vector>

#include "cli/format.h"
#include "driver/program.h"
#include "explain/learner_text.h"
#include "explain/narration.h"
#include "explain/notation.h"

namespace ttt::play {

using cli::format;
using cli::wrap;

namespace {

// The learner's move as it is made: "The learner takes b3 (score +0.867; next best b2,
// +0.768)."
std::string movedText(const LearnersMove& move) {
    const explain::Decision& decision = move.decision;
    std::string told = "The learner takes " + cellName(move.choice.taken) + " (score " +
                       explain::scoreText(move.choice.takenCell().score);
    // Both branches close the bracket opened above. A decision has no runner-up when the learner
    // had a single cell to choose from.
    told += decision.runnerUp ? "; next best " + cellName(decision.runnerUp->cell) + ", " +
                                    explain::scoreText(decision.runnerUp->score) + ")."
                              : ", the only cell left).";
    return told + "\n";
}

// The learner's scores on the position of its move and why it takes its cell, as explain
// shows them, each outcome the learner's.
std::string scoresText(const LearnersMove& move) {
    // The scores come from the choice kept with the move, not from the learner as it is now, so
    // they are the ones it moved on.
    return wrap("When it took " + cellName(move.choice.taken) +
                ", the learner's scores, and its outcomes under perfect play:") +
           explain::scoreBoard(move.position, move.choice, "  ") +
           wrap("  " + explain::decisionText(move.decision) + ".", cli::LineWidth, 4);
}

// For every empty cell, what a move there leads to for the person under perfect play:
// "Under perfect play from here, you win with a1, draw with b1 c3 and lose with c2."
std::string hintText(const Hint& hint) {
    // Outcome values serve as indexes here, so they must stay within 0 to 2.
    std::array<std::string, 3> cells;  // by Outcome
    for (const explain::CellAdvice& advice : hint.cells) {
        // Each name brings its own leading space, so a group such as " b1 c3" can follow "with"
        // directly.
        cells[advice.outcome] += " " + cellName(advice.cell);
    }
    std::vector<std::string> parts;
    // This list fixes the order of the sentence, whatever the order of the hint's cells. An
    // outcome that no cell leads to is left out.
    for (const Outcome outcome : {OutcomeWin, OutcomeDraw, OutcomeLoss}) {
        if (!cells[outcome].empty()) {
            parts.push_back(std::string(outcome == OutcomeWin    ? "win"
                                        : outcome == OutcomeDraw ? "draw"
                                                                 : "lose") +
                            " with" + cells[outcome]);
        }
    }
    std::string text = "Under perfect play from here, you ";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Three parts are joined as "x, y and z" and two as "x and y"; a single part stands alone.
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return wrap(text + ".");
}

// Merges several lambdas into one object that picks the lambda by the argument's type. The using
// line is needed because call operators inherited from different bases do not overload each other
// without it.
template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// Lets Overloaded{...} deduce its bases from the lambdas, whose types cannot be written out.
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

std::string sessionHeading(const Session& session) {
    const SessionSettings& settings = session.settings();
    std::string heading =
        explain::learnerHeading(settings.second, settings.blocks, session.learner());
    // Counts only the games handed to the session when it was made. A session without any leaves
    // the sentence out.
    if (session.recordedGames() > 0) {
        heading += wrap("It has played the " + cli::countOf(session.recordedGames(), "game") +
                        " of the record" +
                        (settings.learn ? " and learned from those you finished." : "."));
    }
    if (settings.learn) {
        heading += "It learns from every game you finish.\n";
    }
    return heading;
}

// Speaks to the person, who plays the teacher's side, so the teacher's win reads "You won." Any
// result that is not a win reads as a draw, so the game must have ended on the board.
std::string endText(const Game& game) {
    switch (game.result()) {
        case ResultTeacherWins:
            return "You won.";
        case ResultLearnerWins:
            return "The learner won.";
        default:
            return "A draw.";
    }
}

std::string messageText(const Event& event, const SessionSettings& /*settings*/) {
    // std::visit needs a handler for each type in Event, all with one return type. A new event
    // without a handler therefore does not compile, and plain literals are wrapped in std::string.
    return std::visit(
        Overloaded{
            [](const GameBegun&) { return std::string(); },
            [](const GameEnded&) { return std::string(); },
            [](const LearnerMoved& moved) { return movedText(moved.move); },
            [](const GameAbandoned& abandoned) {
                return format("Game %d abandoned: it counts as neither won nor lost.\n",
                              abandoned.number);
            },
            [](const RecordFull&) {
                return format(
                    "The record holds %zu games, as many as a record may: the "
                    "session ends here.\n",
                    MostRecordedGames);
            },
            [](const CellTaken& taken) { return cellName(taken.cell) + " is taken.\n"; },
            [](const MovesTakenBack& back) {
                return "Taken back: your " + cellName(back.persons) + " and the learner's " +
                       cellName(back.learners) + ".\n";
            },
            [](const NothingTakenBack& nothing) {
                return std::string(nothing.personOpened
                                       ? "Nothing to take back: you have not moved in this "
                                         "game.\n"
                                       : "Nothing to take back: the learner opened, and you "
                                         "have not moved since.\n");
            },
            [](const Hint& hint) { return hintText(hint); },
            [](const Why& why) {
                return why.move ? scoresText(*why.move)
                                : std::string("The learner has not moved in this game yet.\n");
            },
        },
        event);
}

std::string thrownText(const GameEnded& ended, const SessionSettings& settings) {
    // An empty text means that the learner threw nothing away, so no sentence is begun.
    if (ended.thrown.empty()) {
        return {};
    }
    std::string text = "Against perfect play, ";
    for (std::size_t i = 0; i < ended.thrown.size(); ++i) {
        // `best` is what perfect play would still have reached. As a loss cannot be thrown away,
        // whatever is not a win is told as a draw.
        const explain::ThrownMove& move = ended.thrown[i];
        text += std::string(i == 0                         ? ""
                            : i + 1 == ended.thrown.size() ? " and "
                                                           : ", ") +
                "its " + cellName(move.taken) + " on " + explain::positionText(move.position) +
                " threw " + (move.best == OutcomeWin ? "a win" : "a draw") + " away";
    }
    // A learner that has learned from the session is no longer the one that explain trains.
    if (settings.learn) {
        return wrap(text + ".");
    }
    // Just the first thrown move gets a command, even when the sentence lists several.
    return wrap(text + "; this shows why:") +
           cli::commandText(explainCommand(settings, ended.thrown.front().position), 2);
}

// Each entry keeps an option together with its value. Blocks and settings equal to the program's
// are left out, so with second 5 and nothing changed the entries are "tictactoe-lab explain 5" and
// the board.
std::vector<std::string> explainCommand(const SessionSettings& settings, const Board& position) {
    std::vector<std::string> parts = {format("tictactoe-lab explain %u", settings.second)};
    if (settings.blocks != RunTestBlocks) {
        parts.push_back(format("--blocks %d", settings.blocks));
    }
    for (const Setting& setting : TrainingSettingsTable) {
        const std::int32_t value = setting.valueIn(settings.training);
        // Compared with the program's value and not with zero or empty, so a setting changed to
        // zero is still written out.
        if (value != setting.valueIn(ProgramSettings)) {
            parts.push_back("--" + std::string(setting.name) + " " + setting.text(value));
        }
    }
    parts.push_back("--board " + explain::positionText(position));
    return parts;
}

}  // namespace ttt::play
