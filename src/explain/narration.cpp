#include "explain/narration.h"

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "cli/format.h"
#include "driver/training.h"
#include "explain/explanation.h"
#include "explain/formula.h"
#include "explain/learner_text.h"
#include "explain/notation.h"
#include "game/judge.h"
#include "game/minimax.h"
#include "game/positions.h"
#include "subjects/encoded_positions.h"

namespace ttt::explain {

using cli::countOf;
using cli::format;
using cli::LineWidth;
using cli::wrap;

namespace {

// The policy lists this many of the positions where the learner throws a draw away.
constexpr std::size_t ListedLostDraws = 10;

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
    switch (judge(board)) {
        case ResultTeacherWins:
            return "Result: the teacher won.\n";
        case ResultLearnerWins:
            return "Result: the learner won.\n";
        default:
            return "Result: a draw.\n";
    }
}

// The game of a test that begins on `opening`, with the learner to move: each move of the
// learner's with its score board, the teacher's replies, the moves in order and the result.
std::string gameNow(Learner& learner, const Board& opening, std::string moves) {
    std::string text;
    Board board = opening;
    for (;;) {
        const Choice choice = choiceOn(board, learner.pool, learner.cellTables);
        text += "  " + positionText(board) + ", the learner to move:\n";
        text += scoreBoard(board, choice, "  ");
        board = withMark(board, choice.taken, MarkLearner);
        moves += " " + cellName(choice.taken);
        text += "  It takes " + cellName(choice.taken);
        if (judge(board) != ResultOpen) {
            text += ending(board) + "\n";
            break;
        }
        const TableCell answer = toTable(teacherReplyCell(board));
        board = withMark(board, answer, MarkTeacher);
        moves += " " + cellName(answer);
        text += ", and the teacher answers " + cellName(answer) + ending(board) + "\n";
        if (judge(board) != ResultOpen) {
            break;
        }
        text += "\n";
    }
    return text + "\n  Moves:" + moves + "\n  " + resultLine(board);
}

}  // namespace

std::string gamesNow(Learner& learner) {
    const std::vector<Board> openings = testOpenings();
    std::string text = "Its games now, as a test game would go if one began now.\n\n";
    text += "The game that the teacher opens in the centre, b2:\n\n";
    text += gameNow(learner, openings[0], " " + cellName(toTable(TeacherOpeningCell)));
    text += "\nThe game that the learner opens:\n\n";
    text += gameNow(learner, openings[1], "");
    return text;
}

std::string policyText(Learner& learner) {
    const Policy policy = policyAgainstTeacher(learner.pool, learner.cellTables);
    std::string text = wrap(format(
        "Its policy. Against its teacher, from both openings, with every move of its own and "
        "the teacher's replies as the teacher plays them, the learner can meet %zu positions. "
        "In %zu of them its move throws away a draw that another cell would have kept.",
        policy.positions, policy.lostDraws.size()));
    if (policy.lostDraws.empty()) {
        return text;
    }
    const std::size_t listed = std::min(ListedLostDraws, policy.lostDraws.size());
    text += listed == policy.lostDraws.size()
                ? "They are, fewest marks first:\n"
                : format("The first %zu, fewest marks first:\n", listed);
    for (std::size_t i = 0; i < listed; ++i) {
        const LostDraw& lost = policy.lostDraws[i];
        std::string keeping;
        for (const TableCell cell : lost.keeping) {
            keeping += " " + cellName(cell);
        }
        text += wrap("  " + positionText(lost.position) + "  takes " + cellName(lost.taken) +
                         "; the draw kept by" + keeping,
                     LineWidth, 15);
    }
    return text;
}

namespace {

// One record as the cell's explanation shows it: its subject, the formula, which mean its
// value read, and how general the subject is.
std::string recordText(const SubjectPool& pool, const RecordRead& record, std::uint32_t trueOn,
                       std::size_t positions, int depth, std::string_view label) {
    // "  highest #2802   (a1=. and ...)", the formula's further lines under its first.
    constexpr std::size_t Indent = 19;
    std::string head = "  " + std::string(label);
    head.resize(11, ' ');
    head += "#" + std::to_string(record.subject);
    head.resize(Indent, ' ');
    std::string text = wrap(head + readableFormula(pool, record.subject, depth), LineWidth, Indent);
    const std::string side = record.value ? "true" : "false";
    text += std::string(Indent, ' ') + side + " here: mean if " + side + " " +
            scoreText(record.mean) + ", from " + countOf(record.games, "game") + "\n";
    text += std::string(Indent, ' ') +
            format("true on %u of the %zu positions it can face (%.1f %%)\n", trueOn, positions,
                   100.0 * trueOn / static_cast<double>(positions));
    return text;
}

}  // namespace

std::string positionExplained(Learner& learner, const Board& board, std::size_t top, int depth) {
    const std::vector<Board> faced = positionsLearnerFaces();
    const std::vector<std::uint32_t> trueOn = truthCounts(learner.pool, faced);
    const Choice choice = choiceOn(board, learner.pool, learner.cellTables);
    const std::span<const std::uint8_t> values = std::as_const(learner.pool).values();
    std::string text = "The position " + positionText(board) + ", the learner to move:\n\n";
    text += scoreBoard(board, choice, "  ");
    text += "\nIt takes " + cellName(choice.taken) + ".\n";
    for (const CellView& cell : choice.cells) {
        const CellTable& table = *learner.cellTables[static_cast<std::size_t>(cell.cell.index)];
        const std::vector<RecordRead> highest = highestRecords(table, values, top);
        const std::vector<RecordRead> lowest = lowestRecords(table, values, top);
        text += "\n" + cellName(cell.cell) + ": score " + scoreText(cell.score) + ", high " +
                scoreText(highest.front().mean) + " and low " + scoreText(lowest.front().mean) +
                ", a " + outcomeWord(cell.outcome) + "\n";
        for (std::size_t i = 0; i < highest.size(); ++i) {
            text += recordText(learner.pool, highest[i], trueOn[highest[i].subject], faced.size(),
                               depth, i == 0 ? "highest" : "");
        }
        for (std::size_t i = 0; i < lowest.size(); ++i) {
            text += recordText(learner.pool, lowest[i], trueOn[lowest[i].subject], faced.size(),
                               depth, i == 0 ? "lowest" : "");
        }
    }
    return text;
}

// Why the learner can never face `board`, or none when it can.
std::string subjectExplained(const Learner& learner, PoolIndex subject, int depth) {
    const std::vector<Board>& faced = positionsLearnerFaces();
    const EncodedPositions encoded(learner.pool, faced);
    std::string text = wrap("Subject #" + std::to_string(subject) + ": " +
                                readableFormula(learner.pool, subject, depth),
                            LineWidth, 4);
    std::uint32_t trueOn = 0;
    std::vector<std::string> examples;
    for (std::size_t p = 0; p < faced.size(); ++p) {
        if (encoded.value(subject, p)) {
            ++trueOn;
            if (examples.size() < 3) {
                examples.push_back(positionText(faced[p]));
            }
        }
    }
    std::string holds = format("It holds on %u of the %zu positions that the learner can face",
                               trueOn, faced.size());
    for (std::size_t i = 0; i < examples.size(); ++i) {
        holds += (i == 0 ? ", such as " : ", ") + examples[i];
    }
    text += "\n" + wrap(holds + ".");
    text +=
        "\nIts records, cell by cell: the mean and the games of a move there while it held,\n"
        "and while it did not.\n"
        "          while true         while false\n"
        "cell      mean   games       mean   games\n";
    for (int t = 0; t < CellCount; ++t) {
        const CellTable& table = *learner.cellTables[static_cast<std::size_t>(t)];
        text +=
            format("%-6s  %s  %6u     %s  %6u\n", cellName(TableCell(t)).c_str(),
                   scoreText(table.meanTrue[subject]).c_str(), gamesBehind(table, subject, true),
                   scoreText(table.meanFalse[subject]).c_str(), gamesBehind(table, subject, false));
    }
    return text;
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
