/*
 * Writes the pages that explain the learner: a short page on a position, a long one with the
 * records of every empty cell, and one on a single subject. Both position pages run the same
 * chain, in which choiceOn encodes the board and scores the cells, decisionOf finds the runner-up,
 * and decidingEvidence picks the pair of records that made the difference. The chain depends on
 * the pool's values staying those of the board until the records have been read. The subject page
 * needs no board and reads the stored tables directly.
 */
#include "explain/evidence_text.h"

#include <vector>

#include "cli/format.h"
#include "explain/choice.h"
#include "explain/decision.h"
#include "explain/formula.h"
#include "explain/learner_text.h"
#include "explain/notation.h"
#include "explain/records.h"
#include "game/positions.h"

namespace ttt::explain {

using cli::countOf;
using cli::format;
using cli::LineWidth;
using cli::wrap;

namespace {

// "the 4520 positions it can face", as every page counts them.
std::string facedPositions() {
    return format("the %zu positions it can face", FacedPositions);
}

// A share in whole percent, rounded half up: "61 %".
std::string percentOf(std::uint64_t part, std::uint64_t whole) {
    // Adding half the divisor before dividing rounds in integers: 1 of 8 gives 208 / 16, which is
    // 13 for 12.5. A share just short of the whole can thus read 100 %, as 199 of 200 does.
    // `whole` must not be 0; gamesText returns before this call when there are no games.
    return std::to_string((200 * part + whole) / (2 * whole)) + " %";
}

// Why a subject has its value on a position: "holds here (b2 holds C and a1 is empty, which
// settles it)", "does not hold here (...)", or "holds here, as on every position it can
// face".
std::string valueHere(const Reason& reason) {
    const std::string value = reason.value ? "holds" : "does not hold";
    // A reason without cells means that no cell settles the value: the subject has the same value
    // wherever the learner can be.
    if (reason.cells.empty()) {
        return value + " here, as on every position it can face";
    }
    return value + " here (" + reasonWords(reason) + ", which settles it)";
}

// The games behind a record on one side, and how many were not lost.
std::string gamesText(const RecordRead& record, TableCell cell) {
    const std::string move = "moved to " + cellName(cell) + " while that was so";
    // Taken first, since a record without games also has notLost equal to 0 and would otherwise be
    // told as all lost.
    if (record.games == 0) {
        return "it has not yet " + move + ", which counts as 0";
    }
    const std::string games = "of the " + countOf(record.games, "game") + " in which it " + move;
    if (record.notLost == 0) {
        return games + (record.games == 1 ? ", it was lost" : ", all were lost");
    }
    if (record.notLost == record.games) {
        return games + (record.games == 1 ? ", it was not lost" : ", none was lost");
    }
    // Reached when some games were lost and some were not, so there are at least two. With 2 of 5
    // not lost it reads ", 2 were not lost (40 %)".
    return games + format(", %u %s not lost (%s)", record.notLost,
                          record.notLost == 1 ? "was" : "were",
                          percentOf(record.notLost, record.games).c_str());
}

// "The position .../.C./..., the learner to move", and the score board under it.
std::string positionBoard(const Board& board, const Choice& choice, bool colour) {
    return "The position " + positionText(board) +
           ", the learner to move (outcomes under perfect play):\n" +
           scoreBoard(board, choice, "  ", colour);
}

// Why it takes its cell rather than the runner-up: the sentence that leads the evidence,
// and each piece of the evidence under it.
std::string decisionWithEvidence(const Decision& decision, const std::vector<Evidence>& evidence) {
    const std::string taken = cellName(decision.taken.cell);
    // Has to precede the test for empty evidence, which is empty in this case too, and the reading
    // of the runner-up's cell.
    if (!decision.runnerUp) {
        return "It takes " + taken + ", the only empty cell.\n";
    }
    const std::string other = cellName(decision.runnerUp->cell);
    // With a runner-up present, decidingEvidence returns nothing just when the margin is 0, so one
    // score serves for both cells.
    if (evidence.empty()) {
        return wrap("It takes " + taken + ", level with " + other + " at " +
                    scoreText(decision.taken.score) +
                    ": of equal scores, the cell first in reading order goes.");
    }
    // The deciding part, and the other: whether it favours the taken cell too, is level, or
    // is outweighed.
    const bool best = decision.highsDecide();
    const auto pair = [](float mine, float theirs) {
        return scoreText(mine) + " against " + scoreText(theirs);
    };
    std::string head = format("It takes %s, %.3f above %s, the next best, for ", taken.c_str(),
                              decision.margin(), other.c_str());
    // With a positive margin, the larger of the two parts that add up to it is positive as well,
    // which is why "better" and "milder" fit the taken cell. Index 0 is the taken cell and index 1
    // the runner-up.
    head += (best ? "its better best evidence, " : "its milder worst evidence, ") +
            pair(evidence[0].record.mean, evidence[1].record.mean);
    const double otherPart = best ? decision.lowsPart() : decision.highsPart();
    const float mine = best ? decision.takenLow.mean : decision.takenHigh.mean;
    const float theirs = best ? decision.runnerUpLow.mean : decision.runnerUpHigh.mean;
    const std::string side = best ? "worst" : "best";
    // Compared as printed, not as floats, so that two numbers that look the same to the reader are
    // not called better or worse. Equal values also end here, which leaves the last branch to a
    // part that really counts against the taken cell.
    if (scoreText(mine) == scoreText(theirs)) {
        head += ", their " + side + " level at " + scoreText(mine);
    } else if (otherPart > 0.0) {
        head += ", and its " + std::string(best ? "milder worst" : "better best") + " too, " +
                pair(mine, theirs);
    } else {
        head += ", over its " + std::string(best ? "harsher worst" : "weaker best") + ", " +
                pair(mine, theirs);
    }
    std::string text = wrap(head + ":");
    // Two bullets, the taken cell's record and then the runner-up's, both from the deciding side,
    // so both say "best" or both say "worst".
    for (const Evidence& piece : evidence) {
        text += wrap("- " + cellName(piece.cell) + (piece.best ? "'s best, " : "'s worst, ") +
                         "feature #" + std::to_string(piece.record.subject) + ", " +
                         evidenceText(piece) + ".",
                     LineWidth, 2);
    }
    return text;
}

}  // namespace

std::string legendText() {
    return wrap(
        "A score is a cell's best plus its worst evidence, each how its moves there ended in "
        "past games with some feature of the board as now: -1 all lost, +1 none lost.");
}

// Joins the two halves of a piece of evidence: why the subject has its value now, and how the past
// games with that same value ended. The result has no full stop, so that a caller can set it
// inside a sentence.
std::string evidenceText(const Evidence& evidence) {
    return valueHere(evidence.reason) + "; " + gamesText(evidence.record, evidence.cell);
}

// The caller supplies `subjects`, so one encoding of the faced positions can serve many pages. It
// has to be built from this learner's pool, because the records name their subjects by index in
// that pool.
std::string positionPage(Learner& learner, const SubjectsOnBoards& subjects, const Board& board,
                         bool colour) {
    // Overwrites the pool's values with this board's, which is why the learner is not const;
    // decisionOf on the next line reads them.
    const Choice choice = choiceOn(board, learner.pool, learner.cellTables);
    const Decision decision = decisionOf(choice, learner.cellTables, learner.pool);
    const std::vector<Evidence> evidence = decidingEvidence(decision, board, subjects);
    std::string text = legendText() + "\n" + positionBoard(board, choice, colour) + "\n" +
                       decisionWithEvidence(decision, evidence) + "\n";
    text += "More: --all or --top K for every cell's evidence";
    // The hint names a subject only when one decided the move; an only cell or a level score has
    // no record to point to.
    if (!evidence.empty()) {
        text += ", --subject " + std::to_string(evidence.front().record.subject) + " for a feature";
    }
    return text + ".\n";
}

namespace {

// The terms of the long form, where they first appear.
std::string termsText() {
    return wrap(
        "Each feature is a subject of its pool: a formula over the cells, which holds on a "
        "position or not. For every cell and every subject it keeps a record of the games in "
        "which it moved to the cell, apart while the subject held and while it did not; "
        "each side's mean, from -1 to +1, is a piece of its evidence. The " +
        facedPositions().substr(4) +
        " are every position with the learner to move that a game can reach.");
}

// One record as the cell's explanation shows it: its subject, why its value holds here,
// the mean that the value read and its games, how general the subject is, and with `depth`
// its formula.
std::string recordText(const SubjectPool& pool, const Evidence& evidence, std::uint32_t trueOn,
                       std::optional<int> depth, std::string_view label) {
    // "  best     #2802   does not hold here (...)", the further lines under its first.
    constexpr std::size_t Indent = 19;
    const RecordRead& record = evidence.record;
    std::string head = "  " + std::string(label);
    // Pads the label to column 11 and the subject's number to column 19, so "#2802" is followed by
    // three spaces. resize also cuts what is too long, so a longer label or a number of more than
    // seven digits needs wider columns.
    head.resize(11, ' ');
    head += "#" + std::to_string(record.subject);
    head.resize(Indent, ' ');
    std::string text = wrap(head + valueHere(evidence.reason), LineWidth, Indent);
    text += wrap(std::string(Indent, ' ') + "mean " + scoreText(record.mean) + ": " +
                     gamesText(record, evidence.cell),
                 LineWidth, Indent);
    // `trueOn` counts faced positions, not games, so this share tells how general the subject is:
    // 1130 of 4520 reads 25.0 %.
    text += std::string(Indent, ' ') + format("true on %u of ", trueOn) + facedPositions() +
            format(" (%.1f %%)\n", 100.0 * trueOn / static_cast<double>(FacedPositions));
    if (depth) {
        text += wrap(
            std::string(Indent, ' ') + "as built: " + readableFormula(pool, record.subject, *depth),
            LineWidth, Indent);
    }
    return text;
}

}  // namespace

std::string positionExplained(Learner& learner, const Board& board, std::size_t top,
                              std::optional<int> depth, bool colour) {
    // One count for each subject, taken over all faced positions in a single pass and looked up by
    // subject index below.
    const std::vector<std::uint32_t> trueOn = truthCounts(learner.pool, positionsLearnerFaces());
    // From here to the last highestRecords and lowestRecords call the pool must keep this board's
    // values, since they decide which side of each record is read.
    const Choice choice = choiceOn(board, learner.pool, learner.cellTables);
    const Decision decision = decisionOf(choice, learner.cellTables, learner.pool);
    const SubjectsOnBoards subjects(learner.pool);
    const SubjectPool& pool = learner.pool;
    std::string text = legendText() + termsText() + "\n" + positionBoard(board, choice, colour) +
                       "\n" +
                       decisionWithEvidence(decision, decidingEvidence(decision, board, subjects));
    for (const CellView& cell : choice.cells) {
        const CellTable& table = *learner.cellTables[static_cast<std::size_t>(cell.cell.index)];
        // `top` has to be at least 1, because the heading below reads the front of both lists.
        // Those first records are the high and the low that the score adds up.
        const std::vector<RecordRead> highest = highestRecords(table, pool, top);
        const std::vector<RecordRead> lowest = lowestRecords(table, pool, top);
        text += "\n" + cellName(cell.cell) + ": score " + scoreText(cell.score) + ", best " +
                scoreText(highest.front().mean) + " plus worst " + scoreText(lowest.front().mean) +
                "; a move there leads to a " + outcomeWord(cell.outcome) + "\n";
        // The pairs hold pointers to the two lists above, which spares a copy and lets one loop
        // write both groups.
        for (const auto& [records, best] : {std::pair{&highest, true}, std::pair{&lowest, false}}) {
            for (std::size_t i = 0; i < records->size(); ++i) {
                const RecordRead& record = (*records)[i];
                const Evidence evidence{.cell = cell.cell,
                                        .best = best,
                                        .record = record,
                                        .reason = subjects.reasonOn(record.subject, board)};
                text += recordText(pool, evidence, trueOn[record.subject], depth,
                                   i > 0  ? ""
                                   : best ? "best"
                                          : "worst");
            }
        }
    }
    return text;
}

namespace {

// What a subject means on the board: its formula over the cells in words, a part a line,
// and in notation; and when no short one is exact, on how many positions the one shown
// agrees.
std::string meaningText(const Meaning& meaning) {
    // A formula without parts holds nowhere, and negated it holds everywhere. When that is exact
    // there is no cell to name, so the text ends here without the notation.
    if (meaning.terms.empty() && meaning.exact()) {
        return wrap(std::string("It holds on ") + (meaning.negated ? "every" : "no") +
                    " position it can face.");
    }
    std::string text;
    // Says how far the nearest formula can be trusted before showing it: agreement on 4294 of the
    // 4520 positions, for example, reads 95.0 %.
    if (!meaning.exact()) {
        text += wrap(format("No formula of up to %zu parts, each of up to three cells, says "
                            "exactly where it holds; the nearest found agrees with it on %zu of ",
                            Meaning::MostTerms, meaning.agreeing) +
                     facedPositions() +
                     format(" (%.1f %%).", 100.0 * static_cast<double>(meaning.agreeing) /
                                               static_cast<double>(FacedPositions)));
    }
    const std::string where =
        std::string(meaning.exact() ? "Exactly: it holds " : "The nearest: it holds ") +
        (meaning.negated ? "everywhere except where " : "where ");
    if (meaning.terms.empty()) {
        // Only the nearest formula can be of no part here.
        text += std::string("The nearest: it holds ") +
                (meaning.negated ? "everywhere.\n" : "nowhere.\n");
    } else if (meaning.terms.size() == 1) {
        text += wrap(where + termWords(meaning.terms.front()) + ".");
    } else {
        // The parts are alternatives, so one that is met is enough. In the negated form one that
        // is met is enough for the subject not to hold.
        text += where + "any of these is so:\n";
        for (const auto& term : meaning.terms) {
            text += wrap("  - " + termWords(term), LineWidth, 4);
        }
    }
    return text + wrap("In short: " + meaningNotation(meaning), LineWidth, 4);
}

}  // namespace

// Encodes the faced positions afresh for one subject, but leaves the pool's values alone, so the
// learner can be const. `subject` has to be a valid index in its pool.
std::string subjectExplained(const Learner& learner, PoolIndex subject, std::optional<int> depth) {
    const SubjectsOnBoards subjects(learner.pool);
    const Meaning meaning = subjects.meaningOf(subject);
    std::string text = "Subject #" + std::to_string(subject) +
                       " of its pool, a feature of the board that holds on a position or not.\n\n";
    text += meaningText(meaning);
    const std::vector<Board> examples = subjects.examplesOf(subject, 3);
    std::string holds = format("It holds on %zu of ", meaning.holds) + facedPositions() +
                        " (every position with the learner to move that a game can reach)";
    // There may be fewer than three examples, and none for a subject that holds nowhere; the
    // sentence then ends after the count.
    for (std::size_t i = 0; i < examples.size(); ++i) {
        holds += (i == 0 ? ", such as " : ", ") + positionText(examples[i]);
    }
    text += "\n" + wrap(holds + ".");
    if (depth) {
        text +=
            "\n" + wrap("As the pool built it: " + readableFormula(learner.pool, subject, *depth),
                        LineWidth, 4);
    }
    // The tables are indexed by slot while the page names the subject by its pool index, so the
    // index has to be translated before any record is read.
    const std::size_t slot = learner.pool.slotOf(subject);
    text +=
        "\nIts records, cell by cell: the games in which the learner moved there while it\n"
        "held, and while it did not; each side's mean, and how many of its games were\n"
        "lost.\n"
        "          while it held            while it did not\n"
        "cell      mean   games  lost       mean   games  lost\n";
    // Goes through every cell of the board, not just the empty ones, because the page belongs to
    // no position.
    for (int t = 0; t < CellCount; ++t) {
        const CellTable& table = *learner.cellTables[static_cast<std::size_t>(t)];
        // Formats one half of a row, for the games in which the subject had `value`. Losses are
        // not stored but derived: 40 games with 31 not lost print 9. The widths match the heading
        // above and have to change with it.
        const auto side = [&](bool value) {
            const std::uint32_t games = gamesBehind(table, slot, value);
            return format("%s  %6u %5u",
                          scoreText(value ? table.meanTrue[slot] : table.meanFalse[slot]).c_str(),
                          games, games - gamesNotLost(table, slot, value));
        };
        text += format("%-6s  %s     %s\n", cellName(TableCell(t)).c_str(), side(true).c_str(),
                       side(false).c_str());
    }
    return text;
}

}  // namespace ttt::explain
