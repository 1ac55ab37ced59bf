/*
 * Words an evaluation of the learner for the terminal, in a full text, a short summary and a list
 * of mistakes. An Evaluation holds whole games and positions, while the fixed figures of the
 * random mover and the perfect player are Yardsticks, mere numbers. The helper that puts defeats
 * briefly therefore works on Yardsticks, and yardstickOf reduces a learner's evaluation to one so
 * that it can be worded the same way. Nothing here computes play; the text follows from the
 * figures passed in.
 */
#include "explain/evaluation_text.h"

#include <string>
#include <string_view>
#include <vector>

#include "cli/format.h"
#include "explain/notation.h"

namespace ttt::explain {

using cli::countOf;
using cli::format;
using cli::wrap;

namespace {

// A share in percent, exactly rounded to a tenth: "43.7".
std::string percentOf(std::uint64_t share) {
    // Integer division splits the tenths: 437 gives 43 and 7, and 5 gives "0.5", since the whole
    // part is printed even when it is 0.
    const std::int32_t tenths = tenthsOfPercent(share);
    return format("%d.%d", tenths / 10, tenths % 10);
}

// The same in a column: " 43.7 %".
std::string percent(std::uint64_t share) {
    // Five columns fit the widest share, "100.0", so the rows stay aligned.
    return format("%5s %%", percentOf(share).c_str());
}

// Each share is rounded by itself, so a row need not add up to 100: the random mover's reads 43.7,
// 12.7 and 43.7, which makes 100.1.
std::string sharesRow(const char* who, const Shares& shares) {
    return format("  %-28s %s  %s  %s\n", who, percent(shares.win).c_str(),
                  percent(shares.draw).c_str(), percent(shares.loss).c_str());
}

// The game as its moves in turn, each with its player's mark and kept whole on a line:
// "A a3,", "C a1", ...
std::vector<std::string> gameMoves(const Beating& beating, bool learnerOpens) {
    std::vector<std::string> moves;
    bool learner = learnerOpens;
    for (const TableCell cell : beating.game) {
        // The comma goes onto the previous move once another is known to follow, so the last move
        // ends without one.
        if (!moves.empty()) {
            moves.back() += ',';
        }
        moves.push_back((learner ? "A " : "C ") + cellName(cell));
        learner = !learner;
    }
    return moves;
}

// "3 of the opponent's moves", "1 move of the opponent's".
std::string opponentsMoves(int moves) {
    return moves == 1 ? "1 move of the opponent's"
                      : std::to_string(moves) + " of the opponent's moves";
}

// An empty `beating` means that no opponent wins from this opening. `learnerOpens` has to match
// `when`, because it decides which mark the first move of the game gets.
std::string beatenText(const char* when, const std::optional<Beating>& beating, bool learnerOpens) {
    if (!beating) {
        return wrap(std::string("  ") + when + ", no opponent beats it.", cli::LineWidth, 4);
    }
    const std::string head = std::string("  ") + when + ", an opponent beats it in " +
                             opponentsMoves(beating->opponentMoves) + ":";
    const std::vector<std::string> moves = gameMoves(*beating, learnerOpens);
    // The phrases are views into `head` and `moves`, so both must stay alive and unchanged until
    // wrapPhrases returns. Passing each move as its own phrase keeps a mark and its cell together
    // on a line.
    std::vector<std::string_view> phrases{head};
    phrases.insert(phrases.end(), moves.begin(), moves.end());
    return cli::wrapPhrases(phrases, cli::LineWidth, 4);
}

// "beaten in 3 of the opponent's moves from either opening", "never beaten", or the two
// openings apart: "never beaten when it opens and beaten in 4 of the opponent's moves when
// C opens".
std::string beatenInBrief(const Yardstick& player) {
    const std::optional<int>& opening = player.beatenWhenOpening;
    const std::optional<int>& other = player.beatenWhenOpponentOpens;
    if (!opening && !other) {
        return "never beaten";
    }
    // The counts are compared only when both exist. With 3 and 3 the openings share one phrase;
    // with 3 and 4, or with one of them unbeaten, each is told apart below.
    if (opening && other && *opening == *other) {
        return "beaten in " + opponentsMoves(*opening) + " from either opening";
    }
    const auto one = [](const std::optional<int>& moves, const char* when) {
        return moves ? "beaten in " + opponentsMoves(*moves) + when
                     : std::string("never beaten") + when;
    };
    return one(opening, " when it opens") + " and " + one(other, " when C opens");
}

std::size_t mistakesOf(const Evaluation& evaluation) {
    return evaluation.missedWins.size() + evaluation.thrownDraws.size();
}

}  // namespace

// Keeps the number of the opponent's moves from each beating and drops the game itself; an
// unbeaten opening stays nullopt rather than becoming 0. The random shares are those over both
// openings together.
Yardstick yardstickOf(const Evaluation& evaluation) {
    const auto moves = [](const std::optional<Beating>& beating) -> std::optional<int> {
        if (!beating) {
            return std::nullopt;
        }
        return beating->opponentMoves;
    };
    return Yardstick{.random = evaluation.random,
                     .beatenWhenOpening = moves(evaluation.beatenWhenOpening),
                     .beatenWhenOpponentOpens = moves(evaluation.beatenWhenOpponentOpens),
                     .mistakes = mistakesOf(evaluation),
                     .reached = evaluation.reached};
}

std::string evaluationText(std::uint32_t second, const Evaluation& evaluation) {
    const Yardstick& random = RandomMoverYardstick;
    const Yardstick& perfect = PerfectPlayerYardstick;
    std::string text =
        "Against an opponent that moves at random, C, exactly over all its choices:\n" +
        format("  %-28s %5s    %5s    %5s\n", "", "won", "drawn", "lost");
    text += sharesRow("the learner, when it opens", evaluation.randomWhenOpening);
    text += sharesRow("the learner, when C opens", evaluation.randomWhenOpponentOpens);
    text += sharesRow("the learner, both", evaluation.random);
    text += sharesRow("a random mover, both", random.random);
    text += sharesRow("a perfect player, both", perfect.random);
    text += "\nAgainst the worst opponent:\n";
    text += beatenText("When it opens", evaluation.beatenWhenOpening, true);
    text += beatenText("When C opens", evaluation.beatenWhenOpponentOpens, false);
    // The yardsticks hold no games to show, so their defeats are told in brief instead of move by
    // move as the learner's are.
    text += wrap("  A random mover is " + beatenInBrief(random) + ", a perfect player " +
                     beatenInBrief(perfect) + ".",
                 cli::LineWidth, 4);
    // The count of positions differs from player to player, because a player's own moves limit
    // what it can reach: 4520 for the random mover but 546 for the perfect player. Mistakes are
    // therefore given beside the player's own total.
    text += "\n" + wrap(format("Against perfect play, on the %zu positions that it can reach "
                               "against some opponent (those where it is to move, after any "
                               "moves of the opponent's and its own as it plays them):",
                               evaluation.reached));
    text += wrap(
        format("  it misses a win on %zu and throws a draw away on %zu, %zu in all.",
               evaluation.missedWins.size(), evaluation.thrownDraws.size(), mistakesOf(evaluation)),
        cli::LineWidth, 4);
    text += wrap(format("  A random mover may err on %zu of its %zu, a perfect player on none "
                        "of its %zu.",
                        random.mistakes, random.reached, perfect.reached),
                 cli::LineWidth, 4);
    text += "\n" + wrap(
                       "Its test games are played against its teacher alone, and both play "
                       "them the same way every time: their score says how two games end. "
                       "These figures say how it plays against every opponent.");
    text +=
        wrap(format("tictactoe-lab evaluate %u --list shows the positions where it errs.", second));
    return text;
}

std::string evaluationSummary(std::uint32_t second, const Evaluation& evaluation) {
    // The temporary strings behind the c_str() calls live until the whole return expression is
    // done, which is after format has read them.
    return wrap(format(
        "Against a random opponent it loses %s %% of its games; it is %s; it "
        "errs on %zu of the %zu positions it can reach against some opponent "
        "(tictactoe-lab evaluate "
        "%u).",
        percentOf(evaluation.random.loss).c_str(), beatenInBrief(yardstickOf(evaluation)).c_str(),
        mistakesOf(evaluation), evaluation.reached, second));
}

std::string mistakesText(const Evaluation& evaluation) {
    std::string text;
    // Prints the mistakes in the order in which they are stored, so the evaluation has to supply
    // them with the fewest marks first for the heading to hold. An empty list still gets its
    // heading, with a count of 0.
    const auto list = [&](const std::vector<Mistake>& mistakes, const char* what) {
        text += "\n" + wrap(format("It %s on these %zu positions, fewest marks first:", what,
                                   mistakes.size()));
        for (const Mistake& mistake : mistakes) {
            text +=
                wrap("  " + moveBettered(mistake.position, mistake.taken, "better", mistake.better),
                     cli::LineWidth, 15);
        }
    };
    list(evaluation.missedWins, "misses a win");
    list(evaluation.thrownDraws, "throws a draw away");
    return text;
}

}  // namespace ttt::explain
