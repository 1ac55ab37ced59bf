#include <optional>
#include <string>

#include "cli/format.h"
#include "driver/program.h"
#include "driver/training.h"
#include "explain/explanation.h"
#include "explain/formula.h"
#include "explain/learner_text.h"
#include "explain/notation.h"
#include "game/judge.h"
#include "game/minimax.h"
#include "lab/lab.h"
#include "lab/learner_options.h"

namespace ttt::lab {

using cli::Command;
using cli::CommandHelp;
using cli::CommandLine;
using cli::countOf;
using cli::Environment;
using cli::fieldOf;
using cli::format;
using cli::LineWidth;
using cli::parseAndRun;
using cli::quoted;
using cli::reportCannotWrite;
using cli::UsageError;
using cli::wrap;
using explain::CellView;
using explain::Choice;
using explain::choiceOn;
using explain::formulaText;
using explain::highestRecords;
using explain::learnerHeading;
using explain::LostDraw;
using explain::lowestRecords;
using explain::outcomeWord;
using explain::parsePosition;
using explain::Policy;
using explain::policyAgainstTeacher;
using explain::positionText;
using explain::RecordRead;
using explain::scoreBoard;
using explain::scoreText;
using explain::testOpenings;
using explain::trainedLearner;
using explain::truthCounts;

namespace {

struct ExplainOptions {
    std::uint32_t second = 0;
    std::uint32_t blocks = RunTestBlocks;
    std::optional<std::string> board;
    std::optional<std::uint32_t> top;    // none: 1, and only with --board
    std::optional<std::uint32_t> depth;  // none: 3, and only with --board
};

constexpr std::uint32_t DefaultTop = 1;
constexpr std::uint32_t DefaultDepth = 3;
// The policy lists this many of the positions where the learner throws a draw away.
constexpr std::size_t ListedLostDraws = 10;

const CommandLine<ExplainOptions> Line{
    "explain",
    {
        learnersSecond<ExplainOptions>(),
        learnersBlocks<ExplainOptions>(),
        {.name = "--board",
         .valueName = "POSITION",
         .field = fieldOf<&ExplainOptions::board>(),
         .help = "explain this position instead: three rows of three of . (empty), C (the "
                 "teacher) and A (the learner), top row first, split by /, as .A./.C./..."},
        {.name = "--top",
         .valueName = "K",
         .field = fieldOf<&ExplainOptions::top>(),
         .help = "with --board, the K highest and K lowest records of each cell, {range} "
                 "(default 1: the ones that gave its high and its low)",
         .range = {1, 100}},
        {.name = "--depth",
         .valueName = "D",
         .field = fieldOf<&ExplainOptions::depth>(),
         .help = "with --board, show formulas to D levels, deeper parts as their pool index "
                 "#N, {range} (default 3)",
         .range = {1, 20}},
    }};

const CommandHelp Help{
    .description =
        "Trains the learner of SECOND as tictactoe-learner does when started in that second, "
        "for B test blocks, and shows why it moves as it does: the two games it would play "
        "against its teacher if a test game began now, each of its moves with every empty "
        "cell's score (the highest plus the lowest mean that the cell's records give) and "
        "outcome under perfect play, and over every position it can meet against its "
        "teacher, where its move throws away a draw. With --board, one position, and the "
        "records behind every empty cell's score.",
    .notes =
        "Cells are named a, b, c from the left and 1, 2, 3 from the top: a1 is the top "
        "left cell, b2 the centre. The cell taken stands in brackets.",
    .examples = {"tictactoe-lab explain 1767225660",
                 "tictactoe-lab explain 1767225660 --board .../.C./... --top 3 --depth 5"},
};

// Why the learner can never face `board`, or none when it can.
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

// The position of --board, checked. Throws UsageError.
Board boardOption(const std::string& text) {
    const std::optional<Board> board = parsePosition(text);
    if (!board) {
        throw UsageError("explain",
                         "'--board' must be three rows of . C A split by /, not " + quoted(text));
    }
    if (const auto why = whyNotFaced(*board)) {
        throw UsageError("explain", "--board " + quoted(text) + " " + *why);
    }
    return *board;
}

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
    std::string text = wrap(head + formulaText(pool, record.subject, depth), LineWidth, Indent);
    const std::string side = record.value ? "true" : "false";
    text += std::string(Indent, ' ') + side + " here: mean if " + side + " " +
            scoreText(record.mean) + ", from " + countOf(record.games, "game") + "\n";
    text += std::string(Indent, ' ') +
            format("true on %u of the %zu positions it can face (%.1f %%)\n", trueOn, positions,
                   100.0 * trueOn / static_cast<double>(positions));
    return text;
}

std::string boardText(Learner& learner, const Board& board, std::size_t top, int depth) {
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

int explain(std::span<const std::string_view> args, const Environment& environment) {
    return parseAndRun(Line, Help, args, environment, [&](const ExplainOptions& options) {
        if (!options.board && (options.top || options.depth)) {
            throw UsageError("explain", "--top and --depth go with --board");
        }
        const std::optional<Board> board =
            options.board ? std::optional(boardOption(*options.board)) : std::nullopt;
        const auto blocks = static_cast<std::int32_t>(options.blocks);
        const std::unique_ptr<Learner> learner = trainedLearner(options.second, blocks);
        std::string text = learnerHeading(options.second, blocks, *learner) + "\n";
        if (board) {
            text += boardText(*learner, *board, options.top.value_or(DefaultTop),
                              static_cast<int>(options.depth.value_or(DefaultDepth)));
        } else {
            text += gamesNow(*learner) + "\n" + policyText(*learner);
        }
        environment.out << text << std::flush;
        return environment.out ? 0 : reportCannotWrite(environment.errors);
    });
}

}  // namespace

const Command ExplainCommand{
    .name = "explain",
    .summary = "show why a trained learner moves as it does",
    .run = explain,
};

}  // namespace ttt::lab
