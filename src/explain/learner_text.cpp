/*
 * Turns a learner, its games and its choices into text for display, keeping no state between
 * calls. Both kinds of board are laid out in fixed columns: columnHeads places the letters from
 * the same label and cell widths that the row loops fill, so heads and rows must change together.
 * scoreBoard joins scoreHeads and scoreRows under one indent, and the two can also be called apart
 * when boards share their heads.
 */
#include "explain/learner_text.h"

#include <algorithm>
#include <optional>

#include "cli/format.h"
#include "driver/training.h"
#include "explain/notation.h"
#include "explain/shading.h"
#include "game/judge.h"

namespace ttt::explain {

using cli::countOf;
using cli::format;
using cli::utcTime;
using cli::wrapPhrases;

namespace {

// A cell of the score board: a score and an outcome, or a mark, in brackets when taken.
constexpr std::size_t CellWidth = 13;

// The names of the columns, "a", "b" and "c", over cells that begin `leading` columns after
// the indent and stand `width` columns apart: each name over the cell's column `at`.
std::string columnHeads(std::string_view indent, std::size_t leading, std::size_t width,
                        std::size_t at) {
    std::string line(indent);
    line.append(leading, ' ');
    for (int column = 0; column < BoardSide; ++column) {
        std::string head(width, ' ');
        // `at` must be less than `width`. The score board passes 3, 14 and 6, which puts the
        // letters 9, 23 and 37 columns after the indent, over the middle of each cell.
        head[at] = static_cast<char>('a' + column);
        line += head;
    }
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
}

// Where a row's cells begin after the indent: behind "1  ".
constexpr std::size_t RowLabel = 3;

// The text must fit in `width`, as the unsigned subtraction would wrap otherwise. An odd blank
// goes to the right: two characters in 11 columns get 4 blanks before and 5 after.
std::string centred(std::string_view text, std::size_t width) {
    const std::size_t left = (width - text.size()) / 2;
    return std::string(left, ' ') + std::string(text) +
           std::string(width - left - text.size(), ' ');
}

}  // namespace

std::string learnerHeading(std::uint32_t second, std::int32_t blocks, const Learner& learner) {
    const std::string who =
        format("The learner of start second %u (%s UTC)", second, utcTime(second).c_str());
    const std::string settings = settingsText(learner.settings);
    // An empty settings text drops the brackets too.
    const std::string trained = "after " +
                                countOf(static_cast<std::uint64_t>(blocks), "test block") +
                                (settings.empty() ? "" : " (" + settings + ")") + ":";
    const std::string what =
        format("%zu features, and %d %% of its %d test games not lost.", learner.pool.size(),
               percentNotLost(learner.totalLosses, learner.totalTestGames), learner.totalTestGames);
    return wrapPhrases({who, trained, what});
}

std::string movesText(const GameNow& game) {
    std::string text;
    for (const TableCell cell : game.cells) {
        text += " " + cellName(cell);
    }
    return text;
}

std::vector<std::string> movesBefore(const GameNow& game) {
    std::vector<std::string> before;
    for (std::size_t m = 0; m < game.moves.size(); ++m) {
        // The first position follows the opening, whose marks stand at the front of `cells`; each
        // later one follows the reply kept with the move before it.
        const std::optional<TableCell> teachers =
            m > 0 ? game.moves[m - 1].answer
                  : (game.opening == EmptyBoard ? std::nullopt : std::optional(game.cells.front()));
        before.push_back(teachers ? "after C " + cellName(*teachers) : "to open");
    }
    return before;
}

std::string scoreText(float score) {
    // The plus flag keeps a sign on zero and positive scores too, so columns of scores line up.
    return format("%+.3f", static_cast<double>(score));
}

// A loss leaves the switch for the last return, so a value outside the three outcomes would also
// read "loss".
std::string outcomeWord(Outcome outcome) {
    switch (outcome) {
        case OutcomeWin:
            return "win";
        case OutcomeDraw:
            return "draw";
        case OutcomeLoss:
            break;
    }
    return "loss";
}

// Any result but the two wins reads as a draw, so the board must be that of a finished game.
std::string resultWords(const Board& end) {
    switch (judge(end)) {
        case ResultTeacherWins:
            return "the teacher won";
        case ResultLearnerWins:
            return "the learner won";
        default:
            return "a draw";
    }
}

std::string namedBoard(const Board& board, std::string_view indent) {
    std::string text = columnHeads(indent, RowLabel, 2, 0);
    for (int row = 0; row < BoardSide; ++row) {
        text += std::string(indent) + std::to_string(row + 1) + "  ";
        for (int column = 0; column < BoardSide; ++column) {
            text += std::string(column > 0 ? " " : "") +
                    std::string(MarkGlyphs[markAt(board, TableCell(BoardSide * row + column))]);
        }
        text += "\n";
    }
    return text;
}

std::string scoreHeads(std::string_view indent) {
    return columnHeads(indent, RowLabel, CellWidth + 1, CellWidth / 2);
}

std::string scoreRows(const Board& board, const Choice& choice,
                      const std::array<std::string, BoardSide>& lefts, bool colour) {
    const auto [lowest, highest] = choice.scoreRange();
    std::string text;
    for (int row = 0; row < BoardSide; ++row) {
        std::string line = lefts[static_cast<std::size_t>(row)] + std::to_string(row + 1) + "  ";
        for (int column = 0; column < BoardSide; ++column) {
            const TableCell t(BoardSide * row + column);
            // The choice lists the cells that have a score; a cell it lacks shows its mark
            // instead.
            const auto cell = std::find_if(choice.cells.begin(), choice.cells.end(),
                                           [&](const CellView& view) { return view.cell == t; });
            std::string content;
            if (cell == choice.cells.end()) {
                content = centred(MarkGlyphs[markAt(board, t)], CellWidth - 2);
            } else {
                content = scoreText(cell->score) + " " + outcomeWord(cell->outcome);
                // Padded to 11 columns, the length of "+0.377 draw", as "win" is a character
                // shorter. This comes before the shading, so that only visible characters are
                // counted; a longer text would be cut.
                content.resize(CellWidth - 2, ' ');
                if (colour) {
                    content = shadedText(shadeOf(cell->score, lowest, highest), content);
                }
            }
            // Brackets or blanks bring the content to CellWidth, and the blank after it makes the
            // step of 14 that scoreHeads uses.
            line += t == choice.taken ? "[" + content + "]" : " " + content + " ";
            line += ' ';
        }
        // The row label is never blank, so there is always a character to stop at.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

std::string scoreBoard(const Board& board, const Choice& choice, std::string_view indent,
                       bool colour) {
    const std::string left(indent);
    return scoreHeads(indent) + scoreRows(board, choice, {left, left, left}, colour);
}

}  // namespace ttt::explain
