#include "explain/picture.h"

#include <algorithm>
#include <cmath>

#include "cli/format.h"
#include "cli/svg.h"
#include "explain/learner_text.h"
#include "explain/notation.h"
#include "explain/shading.h"
#include "game/judge.h"

namespace ttt::explain {

using cli::countOf;
using cli::format;
using cli::svgNumber;
using cli::svgPoints;

namespace {

using cli::PlotLeft;
using cli::PlotRight;
constexpr double Width = cli::PlotWidth;
constexpr double Left = PlotLeft;
constexpr double Right = PlotRight;
constexpr const char* MarkFill = "#ffffff";

// The games' picture: boards of three cells of `Cell` units, `Gap` apart, a game a row.
constexpr double Cell = 40;
constexpr double Gap = 36;
constexpr double BoardsLeft = 28;
constexpr double GamesTop = 128;
constexpr double GameHeight = 200;

std::string middle(int size, const char* weight = "normal") {
    return format(" font-size=\"%d\" font-weight=\"%s\" text-anchor=\"middle\"", size, weight);
}

// The legend of the shades, and what the outlines and the words say.
void shadesLegend(cli::SvgBody& picture, double top) {
    double x = BoardsLeft;
    picture.text(x, top + 13, "score among the board's: lowest", " font-size=\"12\"");
    x += 196;
    for (const Shade& shade : Shades) {
        picture.rect(x, top, 22, 18, shade.fill, "", " stroke=\"#888888\" stroke-width=\"0.5\"");
        x += 22;
    }
    picture.text(x + 6, top + 13, "highest", " font-size=\"12\"");
    x += 64;
    picture.rect(x, top, 22, 18, "none", "", " stroke=\"#000000\" stroke-width=\"3\"");
    picture.text(x + 30, top + 13, "the cell it takes", " font-size=\"12\"");
    picture.text(BoardsLeft, top + 36,
                 "In each cell, its score (from -2 to +2) and its outcome under perfect play: "
                 "win, draw or loss.",
                 " font-size=\"12\"");
}

// One board of a game at (left, top): what came before above it, every cell, and why the
// learner takes its cell under it.
void boardPicture(cli::SvgBody& picture, const MoveNow& move, double left, double top,
                  const std::string& before) {
    picture.text(left + 1.5 * Cell, top - 8, before + ": " + positionText(move.position),
                 middle(11));
    const auto [lowest, highest] = move.choice.scoreRange();
    for (int t = 0; t < CellCount; ++t) {
        const double x = left + Cell * (t % BoardSide);
        const double y = top + Cell * (t / BoardSide);
        const auto view =
            std::find_if(move.choice.cells.begin(), move.choice.cells.end(),
                         [&](const CellView& cell) { return cell.cell == TableCell(t); });
        if (view == move.choice.cells.end()) {
            picture.rect(x, y, Cell, Cell, MarkFill, "mark",
                         " stroke=\"#888888\" stroke-width=\"0.5\"");
            picture.text(x + Cell / 2, y + Cell / 2 + 7,
                         MarkGlyphs[markAt(move.position, TableCell(t))], middle(20, "bold"));
            continue;
        }
        const Shade& shade = shadeOf(view->score, lowest, highest);
        const std::string ink =
            std::string(" fill=\"") + (shade.lightText ? "#ffffff" : "#000000") + "\"";
        picture.rect(x, y, Cell, Cell, shade.fill, "score",
                     " stroke=\"#888888\" stroke-width=\"0.5\"");
        picture.text(x + Cell / 2, y + 17, scoreText(view->score), middle(10) + ink);
        picture.text(x + Cell / 2, y + 31, outcomeWord(view->outcome), middle(10) + ink);
    }
    const int taken = move.choice.taken.index;
    picture.rect(left + Cell * (taken % BoardSide) + 1.5, top + Cell * (taken / BoardSide) + 1.5,
                 Cell - 3, Cell - 3, "none", "taken", " stroke=\"#000000\" stroke-width=\"3\"");
    std::string why = "takes " + cellName(move.choice.taken);
    if (move.decision.runnerUp) {
        why += format(", %.3f above ", move.decision.margin()) +
               cellName(move.decision.runnerUp->cell);
    }
    picture.text(left + 1.5 * Cell, top + 3 * Cell + 16, why, middle(11));
}

}  // namespace

std::string gamesSvg(std::uint32_t second, std::int32_t blocks, const std::vector<GameNow>& games) {
    const double height = GamesTop + GameHeight * static_cast<double>(games.size());
    cli::SvgBody picture;
    picture.rect(0, 0, Width, height, "#ffffff");
    const std::string title = format("Why the learner of start second %u moves as it does", second);
    const std::string subtitle =
        "after " + countOf(static_cast<std::uint64_t>(blocks), "test block") +
        ": its games against its teacher, as a test game would go if one began now";
    picture.text(Width / 2, 26, title, middle(18, "bold"));
    picture.text(Width / 2, 46, subtitle, middle(13));
    shadesLegend(picture, 62);
    double top = GamesTop;
    for (const GameNow& game : games) {
        picture.text(BoardsLeft, top,
                     std::string(game.opening != EmptyBoard ? "The teacher opens in the centre"
                                                            : "The learner opens") +
                         ";" + movesText(game) + ": " + resultWords(game.end) + ".",
                     " font-size=\"13\" font-weight=\"bold\"");
        const std::vector<std::string> before = movesBefore(game);
        for (std::size_t m = 0; m < game.moves.size(); ++m) {
            boardPicture(picture, game.moves[m], BoardsLeft + (3 * Cell + Gap) * m, top + 34,
                         before[m]);
        }
        top += GameHeight;
    }
    return cli::svgDocument(Width, height, cli::SvgTextColour, title + ", " + subtitle, picture);
}

namespace {

// The timeline's picture: two panels over the blocks.
constexpr double TimelineHeight = 500;

constexpr const char* ScoreColour = "#1f4e8c";
constexpr const char* RandomColour = "#c44e00";
constexpr const char* MissedColour = "#3182bd";
constexpr const char* ThrownColour = "#fd8d3c";

// The percentages above, and the counts of positions below, up to `mostCount`; the blocks
// from 1 to `blocks` across.
struct TimelineFrame {
    TimelineFrame(std::size_t blockCount, double mostCount)
        : blocks{.lowest = 1, .highest = static_cast<double>(blockCount)},
          counts{.top = 336, .bottom = 446, .highest = std::max(mostCount, 1.0)} {}

    double x(std::size_t block) const { return blocks.x(static_cast<double>(block)); }

    cli::PlotAxis blocks;
    cli::PlotPanel percents{.top = 96, .bottom = 290, .highest = 100};
    cli::PlotPanel counts;
};

void curve(cli::SvgBody& picture, const std::vector<std::pair<double, double>>& at,
           const char* colour, const char* name, bool dashed) {
    picture.add(std::string("<polyline class=\"") + name + "\" points=\"" + svgPoints(at) +
                "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2.5\"" +
                (dashed ? " stroke-dasharray=\"6 3\"" : "") + " stroke-linejoin=\"round\"/>");
    if (at.size() == 1) {
        // A curve of one block is its point.
        picture.add("<circle cx=\"" + svgNumber(at[0].first) + "\" cy=\"" +
                    svgNumber(at[0].second) + "\" r=\"4\" fill=\"" + colour + "\"/>");
    }
}

void legendEntry(cli::SvgBody& picture, double x, double y, const char* colour, bool dashed,
                 const std::string& label) {
    picture.line(x, y, x + 22, y,
                 std::string("stroke=\"") + colour + "\" stroke-width=\"2.5\"" +
                     (dashed ? " stroke-dasharray=\"6 3\"" : ""));
    picture.text(x + 28, y + 4, label, " font-size=\"12\"");
}

}  // namespace

std::string timelineSvg(std::uint32_t second, const std::vector<TimelineRow>& rows) {
    std::uint32_t mostCount = 0;
    for (const TimelineRow& row : rows) {
        mostCount = std::max({mostCount, row.quality.missedWins, row.quality.thrownDraws});
    }
    const double countStep = cli::svgTickStep(mostCount, 4);
    const TimelineFrame frame(rows.size(), std::ceil(mostCount / countStep) * countStep);
    cli::SvgBody picture;
    picture.rect(0, 0, Width, TimelineHeight, "#ffffff");
    const std::string title = format("How the learner of start second %u got there", second);
    const std::string subtitle =
        "at the close of each of its " + countOf(rows.size(), "test block");
    picture.text(Width / 2, 26, title, middle(18, "bold"));
    picture.text(Width / 2, 46, subtitle, middle(13));

    std::vector<cli::Tick> percents;
    for (int percent = 0; percent <= 100; percent += 20) {
        percents.push_back({static_cast<double>(percent), std::to_string(percent)});
    }
    std::vector<cli::Tick> counts;
    for (double count = 0; count <= frame.counts.highest + 1e-9; count += countStep) {
        counts.push_back({count, format("%.0f", count)});
    }
    std::vector<cli::Tick> blocks;
    const double blockStep = cli::svgTickStep(static_cast<double>(rows.size()), 10);
    for (double block = blockStep; block <= static_cast<double>(rows.size()) + 1e-9;
         block += blockStep) {
        blocks.push_back({static_cast<double>(std::llround(block)), format("%.0f", block)});
    }
    const cli::PlotPanel& top = frame.percents;
    const cli::PlotPanel& bottom = frame.counts;
    cli::drawGrid(picture, top, percents);
    cli::drawGrid(picture, bottom, counts);
    cli::drawTicks(picture, frame.blocks, {bottom.bottom}, blocks, middle(12));
    cli::drawAxes(picture, top);
    cli::drawAxes(picture, bottom);
    picture.text((Left + Right) / 2, bottom.bottom + 38, "test blocks", middle(13));
    picture.text(
        18, (top.top + top.bottom) / 2, "% of games",
        middle(13) + " transform=\"rotate(-90 18 " + svgNumber((top.top + top.bottom) / 2) + ")\"");
    picture.text(18, (bottom.top + bottom.bottom) / 2, "positions",
                 middle(13) + " transform=\"rotate(-90 18 " +
                     svgNumber((bottom.top + bottom.bottom) / 2) + ")\"");

    if (!rows.empty()) {
        // Where the answers that it keeps begin, behind the curves.
        const std::size_t answer = keptFrom(rows, &TimelineRow::answer);
        const std::size_t opening = keptFrom(rows, &TimelineRow::opening);
        const auto kept = [&](std::size_t block, const std::string& label, double y) {
            const double x = frame.x(block + 1);
            picture.line(x, top.top, x, bottom.bottom,
                         "class=\"kept\" stroke=\"#777777\" stroke-width=\"1\" "
                         "stroke-dasharray=\"2 3\"");
            // A white rim keeps the label readable where it crosses the other line.
            picture.text(x + 4, y, label,
                         " font-size=\"11\" stroke=\"#ffffff\" stroke-width=\"3\" "
                         "paint-order=\"stroke\"");
        };
        kept(answer, "answers b2 with " + cellName(rows.back().answer) + " from here",
             top.top + 12);
        kept(opening, "opens with " + cellName(rows.back().opening) + " from here", top.top + 26);

        std::vector<std::pair<double, double>> score, random, missed, thrown;
        for (std::size_t b = 0; b < rows.size(); ++b) {
            const TimelineRow& row = rows[b];
            const double x = frame.x(b + 1);
            score.emplace_back(x, top.y(row.report.percentNotLost));
            random.emplace_back(x, top.y(row.quality.randomLoss / 10.0));
            missed.emplace_back(x, bottom.y(row.quality.missedWins));
            thrown.emplace_back(x, bottom.y(row.quality.thrownDraws));
        }
        curve(picture, score, ScoreColour, "score", false);
        curve(picture, random, RandomColour, "random-loss", true);
        curve(picture, missed, MissedColour, "missed-wins", false);
        curve(picture, thrown, ThrownColour, "thrown-draws", true);
    }
    legendEntry(picture, Left, top.top - 20, ScoreColour, false,
                "test games not lost, all blocks so far");
    legendEntry(picture, Left + 300, top.top - 20, RandomColour, true,
                "games that a random opponent wins");
    legendEntry(picture, Left, bottom.top - 14, MissedColour, false, "wins it misses");
    legendEntry(picture, Left + 300, bottom.top - 14, ThrownColour, true, "draws it throws away");
    return cli::svgDocument(Width, TimelineHeight, cli::SvgTextColour, title + ", " + subtitle,
                            picture);
}

}  // namespace ttt::explain
