#include "explain/narration.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
#include <vector>

#include "cli/format.h"
#include "driver/training.h"
#include "explain/formula.h"
#include "explain/learner_text.h"
#include "explain/notation.h"
#include "explain/policy.h"
#include "explain/records.h"
#include "game/judge.h"
#include "game/positions.h"
#include "subjects/encoded_positions.h"

namespace ttt::explain {

using cli::countOf;
using cli::format;
using cli::LineWidth;
using cli::wrap;

namespace {

// The policy lists this many of the positions where the learner misses a win, and as many
// where it throws a draw away.
constexpr std::size_t ListedMistakes = 3;

// How a move that a narration has just told of leaves the game: " and wins.", ": a draw."
// or ".".
std::string ending(const Board& board) {
    switch (judge(board)) {
        case ResultTeacherWins:
        case ResultLearnerWins:
            return " and wins.";
        case ResultDraw:
            return ": a draw.";
        case ResultOpen:
            break;
    }
    return ".";
}

std::string resultLine(const Board& board) {
    return "Result: " + resultWords(board) + ".\n";
}

// Where a score board of a game stands: beside its rows, what came before the position
// and the position itself, and then the rows.
constexpr std::size_t CaptionWidth = 16;

std::array<std::string, BoardSide> captions(const std::string& before, const Board& board) {
    std::array<std::string, BoardSide> lefts{"  " + before, "  " + positionText(board), ""};
    for (std::string& left : lefts) {
        left.resize(CaptionWidth, ' ');
    }
    return lefts;
}

// A game that the learner plays now, with the learner to move: each move of the learner's
// with its score board, shaded with `colour`, and why it takes its cell; the teacher's
// replies; the moves in order and the result.
std::string gameText(const GameNow& game, bool colour) {
    std::string text = scoreHeads(std::string(CaptionWidth, ' '));
    const std::vector<std::string> before = movesBefore(game);
    for (std::size_t m = 0; m < game.moves.size(); ++m) {
        const MoveNow& move = game.moves[m];
        if (move.decision.runnerUp) {
            text +=
                scoreRows(move.position, move.choice, captions(before[m], move.position), colour);
        }
        const std::string why = decisionText(move.decision);
        if (!move.answer) {
            text += wrap("  " + why + ending(game.end), LineWidth, 4);
        } else if (m + 1 == game.moves.size()) {
            text += wrap(
                "  " + why + ". The teacher answers " + cellName(*move.answer) + ending(game.end),
                LineWidth, 4);
        } else {
            text += wrap("  " + why + ".", LineWidth, 4);
        }
    }
    return text + "  Moves:" + movesText(game) + "\n  " + resultLine(game.end);
}

}  // namespace

// The larger part of the margin names its record: the taken cell's best evidence, "It takes
// c2, 0.015 above b1: its best evidence, +0.218 (feature #3265), tops b1's, +0.203", or the
// runner-up's worst, "It takes a3, 0.454 above a2: a2's worst evidence, -0.861 (feature
// #6462), is below a3's, -0.331".
std::string decisionText(const Decision& decision) {
    const std::string taken = cellName(decision.taken.cell);
    if (!decision.runnerUp) {
        return "It takes " + taken + ", the only empty cell";
    }
    const std::string other = cellName(decision.runnerUp->cell);
    if (decision.taken.score == decision.runnerUp->score) {
        return "It takes " + taken + ", level with " + other + " at " +
               scoreText(decision.taken.score) +
               ": of equal scores, the cell first in reading order goes";
    }
    std::string text =
        format("It takes %s, %.3f above %s: ", taken.c_str(), decision.margin(), other.c_str());
    const auto record = [](const RecordRead& read) {
        return scoreText(read.mean) + " (feature #" + std::to_string(read.subject) + ")";
    };
    if (!decision.highsDecide()) {
        return text + other + "'s worst evidence, " + record(decision.runnerUpLow) + ", is below " +
               taken + "'s, " + scoreText(decision.takenLow.mean);
    }
    return text + "its best evidence, " + record(decision.takenHigh) + ", tops " + other + "'s, " +
           scoreText(decision.runnerUpHigh.mean);
}

std::string gamesNow(const std::vector<GameNow>& games, bool colour) {
    const std::string centre = cellName(toTable(TeacherOpeningCell));
    std::string text = "Its games now, as a test game would go if one began now.\n\n";
    text += "The game that the teacher opens in the centre, " + centre + ":\n";
    text += gameText(games[0], colour);
    text += "\nThe game that the learner opens:\n";
    text += gameText(games[1], colour);
    return text;
}

namespace {

// A mistake's line under its label: "  missed wins   ..A/.C./...  takes a1; wins c1".
std::string mistakeLine(std::string_view label, const Board& position, TableCell taken,
                        std::string_view better, const std::vector<TableCell>& cells) {
    std::string line = "  " + std::string(label);
    line.resize(16, ' ');
    return wrap(line + moveBettered(position, taken, better, cells), LineWidth, 29);
}

// A list of mistakes, its label on the first line; `count` of them, or all when none.
template <typename Entry, typename Line>
std::string mistakesList(std::string_view label, const std::vector<Entry>& entries,
                         std::optional<std::size_t> count, Line line) {
    std::string text;
    const std::size_t listed = std::min(count.value_or(entries.size()), entries.size());
    for (std::size_t i = 0; i < listed; ++i) {
        text += line(i == 0 ? label : "", entries[i]);
    }
    return text;
}

}  // namespace

std::string policyText(Learner& learner, const Evaluation& evaluation, bool all) {
    const Policy policy = policyAgainstTeacher(learner.pool, learner.cellTables);
    std::string text = wrap(
        format("Its policy. Against its teacher, from both openings, the learner can reach %zu "
               "positions, and on %zu of them its move throws away a draw that another cell would "
               "have kept. Against some opponent it can reach %zu: on %zu it misses a win, and on "
               "%zu it throws a draw away.",
               policy.positions, policy.lostDraws.size(), evaluation.reached,
               evaluation.missedWins.size(), evaluation.thrownDraws.size()));
    const auto mistake = [](std::string_view label, const Mistake& entry) {
        return mistakeLine(label, entry.position, entry.taken, "better", entry.better);
    };
    if (!all) {
        if (evaluation.missedWins.empty() && evaluation.thrownDraws.empty()) {
            return text;
        }
        text += "The first few of each, fewest marks first (--all lists every one):\n";
        return text + mistakesList("missed wins", evaluation.missedWins, ListedMistakes, mistake) +
               mistakesList("thrown draws", evaluation.thrownDraws, ListedMistakes, mistake);
    }
    text += "All of them, fewest marks first:\n";
    return text +
           mistakesList("against C", policy.lostDraws, std::nullopt,
                        [](std::string_view label, const LostDraw& entry) {
                            return mistakeLine(label, entry.position, entry.taken, "draws",
                                               entry.keeping);
                        }) +
           mistakesList("missed wins", evaluation.missedWins, std::nullopt, mistake) +
           mistakesList("thrown draws", evaluation.thrownDraws, std::nullopt, mistake);
}

std::optional<std::string> whyNotFaced(const Board& board) {
    if (learnerFaces(board)) {
        return std::nullopt;
    }
    if (judge(board) != ResultOpen) {
        // The judge calls a full board without a line a draw.
        return judge(board) == ResultDraw ? "has no empty cell" : "holds three in a row";
    }
    const auto count = [&](Mark mark) { return std::count(board.begin(), board.end(), mark); };
    return format("is not the learner's turn: %td C and %td A", count(MarkTeacher),
                  count(MarkLearner));
}

}  // namespace ttt::explain
