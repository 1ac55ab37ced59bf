/*
 * Draws two SVG pictures of a learner: gamesSvg shows its games as rows of score boards, and
 * timelineSvg shows its progress over the test blocks as two panels of curves. Both append shapes
 * to a cli::SvgBody, where later shapes paint over earlier ones, so the order of the calls
 * matters, and then wrap the body with cli::svgDocument. Coordinates grow rightwards and
 * downwards, so a smaller y is higher up. The timeline also marks from which block the learner's
 * last answers stay, and labelPlace looks for room for those labels among the curves.
 */
#include "explain/picture.h"

#include <algorithm>
#include <array>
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

// The games' picture: boards of three cells of `Cell` units, `Gap` apart, a game a row. A
// cell holds its score in 10 units' type inside the outline of the cell taken, 3 units
// thick: "+0.888" needs 37 of the 40 that leaves.
constexpr double Cell = 46;
// A board is 3 * 46 = 138 wide and the next begins 156 further on. The learner moves at most five
// times in a game, so a row ends at 28 + 5 * 138 + 4 * 18 = 790 at the latest, which the picture's
// width has to hold.
constexpr double Gap = 18;
constexpr double TakenOutline = 3;
constexpr double BoardsLeft = 28;
// The legend's last line has its baseline at 62 + 36 = 98, so the first game's heading at 128
// stays clear of it.
constexpr double GamesTop = 128;
// From a game's heading, the boards begin 34 down and end at 172, and the reason under them stands
// at 188. That leaves 26 units before the next heading.
constexpr double GameHeight = 214;

// The attributes begin with a space, as SvgBody's other extra attributes here do, so that callers
// can append more, such as a fill or a transform.
std::string middle(int size, const char* weight = "normal") {
    return format(" font-size=\"%d\" font-weight=\"%s\" text-anchor=\"middle\"", size, weight);
}

// The legend of the shades, and what the outlines and the words say.
void shadesLegend(cli::SvgBody& picture, double top, ScoreScale scale) {
    // The captions for the common scale write out -2 and +2, while boardPicture shades from
    // LowestScore to HighestScore, so these must change together.
    const bool own = scale == ScoreScale::OwnBoard;
    const std::string before =
        own ? "each board on its own scale: its lowest score" : "one scale for every board: -2";
    const std::string after = own ? "its highest" : "+2";
    double x = BoardsLeft;
    picture.text(x, top + 13, before, " font-size=\"12\"");
    // From here on x moves along by the estimated width of what was drawn, so a longer caption
    // pushes the shades and the outline sample to the right.
    x += cli::svgTextWidth(before, 12) + 8;
    for (const Shade& shade : Shades) {
        picture.rect(x, top, 22, 18, shade.fill, "", " stroke=\"#888888\" stroke-width=\"0.5\"");
        x += 22;
    }
    picture.text(x + 6, top + 13, after, " font-size=\"12\"");
    x += 6 + cli::svgTextWidth(after, 12) + 24;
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
                  const std::string& before, ScoreScale scale) {
    picture.text(left + 1.5 * Cell, top - 8, before + ": " + positionText(move.position),
                 middle(11));
    // These two ends decide the shades. On its own scale a board uses its full range of shades
    // even when its scores lie close together, but then equal shades on two boards need not mean
    // equal scores.
    const auto [lowest, highest] = scale == ScoreScale::OwnBoard
                                       ? move.choice.scoreRange()
                                       : std::pair{LowestScore, HighestScore};
    for (int t = 0; t < CellCount; ++t) {
        const double x = left + Cell * (t % BoardSide);
        const double y = top + Cell * (t / BoardSide);
        // The choice has views only for the cells that it scored, so a cell without one shows its
        // mark instead.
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
        // Dark shades need light type. The fill is appended to middle's attributes, which set none
        // themselves.
        const std::string ink =
            std::string(" fill=\"") + (shade.lightText ? "#ffffff" : "#000000") + "\"";
        picture.rect(x, y, Cell, Cell, shade.fill, "score",
                     " stroke=\"#888888\" stroke-width=\"0.5\"");
        picture.text(x + Cell / 2, y + 17, scoreText(view->score), middle(10) + ink);
        picture.text(x + Cell / 2, y + 31, outcomeWord(view->outcome), middle(10) + ink);
    }
    // Drawn after the cells, or the taken cell's own fill would cover the outline.
    const int taken = move.choice.taken.index;
    // A stroke is centred on the edge of its rectangle. Moving the rectangle in by 1.5 and making
    // it 46 - 3 = 43 wide keeps the whole stroke inside the cell and leaves 40 clear for the type.
    const double inset = TakenOutline / 2;
    picture.rect(left + Cell * (taken % BoardSide) + inset,
                 top + Cell * (taken / BoardSide) + inset, Cell - TakenOutline, Cell - TakenOutline,
                 "none", "taken", format(" stroke=\"#000000\" stroke-width=\"%g\"", TakenOutline));
    std::string why = "takes " + cellName(move.choice.taken);
    // With a single empty cell there is no runner-up and so no margin to tell.
    if (move.decision.runnerUp) {
        why += format(", %.3f above ", move.decision.margin()) +
               cellName(move.decision.runnerUp->cell);
    }
    picture.text(left + 1.5 * Cell, top + 3 * Cell + 16, why, middle(11));
}

}  // namespace

std::string gamesSvg(std::uint32_t second, std::int32_t blocks, const std::vector<GameNow>& games,
                     ScoreScale scale) {
    // The height follows the number of games: two give 128 + 2 * 214 = 556.
    const double height = GamesTop + GameHeight * static_cast<double>(games.size());
    cli::SvgBody picture;
    picture.rect(0, 0, Width, height, "#ffffff");
    const std::string title = format("Why the learner of start second %u moves as it does", second);
    const std::string subtitle =
        "after " + countOf(static_cast<std::uint64_t>(blocks), "test block") +
        ": its games against its teacher, as a test game would go if one began now";
    picture.text(Width / 2, 26, title, middle(18, "bold"));
    picture.text(Width / 2, 46, subtitle, middle(13));
    shadesLegend(picture, 62, scale);
    double top = GamesTop;
    for (const GameNow& game : games) {
        // The board that the learner first faces tells who opened: it is empty only when the
        // learner did.
        picture.text(BoardsLeft, top,
                     std::string(game.opening != EmptyBoard ? "The teacher opens in the centre"
                                                            : "The learner opens") +
                         ";" + movesText(game) + ": " + resultWords(game.end) + ".",
                     " font-size=\"13\" font-weight=\"bold\"");
        // Read by the same index as the moves, so it must hold an entry for each of them.
        const std::vector<std::string> before = movesBefore(game);
        for (std::size_t m = 0; m < game.moves.size(); ++m) {
            boardPicture(picture, game.moves[m], BoardsLeft + (3 * Cell + Gap) * m, top + 34,
                         before[m], scale);
        }
        top += GameHeight;
    }
    return cli::svgDocument(Width, height, cli::SvgTextColour, title + ", " + subtitle, picture);
}

namespace {

// The timeline's picture: two panels over the blocks.
constexpr double TimelineHeight = 500;

// Each colour is used for a curve and again for its legend entry, which is what ties the two
// together.
constexpr const char* ScoreColour = "#1f4e8c";
constexpr const char* RandomColour = "#c44e00";
constexpr const char* MissedColour = "#3182bd";
constexpr const char* ThrownColour = "#fd8d3c";

// The percentages above, and the counts of positions below, up to `mostCount`; the blocks
// from 1 to `blocks` across.
struct TimelineFrame {
    // The count scale reaches at least 1, so that it still has an extent when no block has any
    // missed win or thrown draw.
    TimelineFrame(std::size_t blockCount, double mostCount)
        : blocks{.lowest = 1, .highest = static_cast<double>(blockCount)},
          counts{.top = 336, .bottom = 446, .highest = std::max(mostCount, 1.0)} {}

    // Blocks count from 1, so a caller with an index into the rows adds 1 first.
    double x(std::size_t block) const { return blocks.x(static_cast<double>(block)); }

    cli::PlotAxis blocks;
    cli::PlotPanel percents{.top = 96, .bottom = 290, .highest = 100};
    cli::PlotPanel counts;
};

// `name` becomes the class of the polyline and goes into the markup as it stands, so it must need
// no escaping.
void curve(cli::SvgBody& picture, const std::vector<std::pair<double, double>>& at,
           const char* colour, const char* name, bool dashed) {
    picture.add(std::string("<polyline class=\"") + name + "\" points=\"" + svgPoints(at) +
                "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2.5\"" +
                (dashed ? " stroke-dasharray=\"6 3\"" : "") + " stroke-linejoin=\"round\"/>");
    // A polyline of a single point draws no line, so without the circle a timeline of one block
    // would look empty.
    if (at.size() == 1) {
        // A curve of one block is its point.
        picture.add("<circle cx=\"" + svgNumber(at[0].first) + "\" cy=\"" +
                    svgNumber(at[0].second) + "\" r=\"4\" fill=\"" + colour + "\"/>");
    }
}

// An upright line at `x` that marks the block from which an answer stays, and its label.
struct KeptMarker {
    double x = 0;
    std::string label;
};
// labelPlace's Rise and Drop are measured for this size, so a change here needs new values there.
constexpr double KeptLabelSize = 11;

// The box that a text takes, its top and bottom from its baseline.
struct TextBox {
    // `top` is the smaller number, since y grows downwards; meets relies on that.
    double left = 0, right = 0, top = 0, bottom = 0;
    // The comparisons are strict, so boxes that only touch do not meet.
    bool meets(const TextBox& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
};

// Whether a curve passes through `box`: a segment of it that spans some of the box's width
// and, over that part, some of its height.
bool crosses(const std::vector<std::pair<double, double>>& curve, const TextBox& box) {
    // A curve of one point has no segments, so the loop below would miss it.
    if (curve.size() == 1) {
        const auto [x, y] = curve.front();
        return x > box.left && x < box.right && y > box.top && y < box.bottom;
    }
    for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
        // Plain names, not structured bindings: the lambda below captures them.
        double x1 = curve[i].first;
        double y1 = curve[i].second;
        double x2 = curve[i + 1].first;
        double y2 = curve[i + 1].second;
        // The overlap below needs the ends in order from left to right; the heights are swapped
        // along with them.
        if (x2 < x1) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        // The part of the segment within the box's width. It is empty when `from` is past `to`,
        // and the segment then cannot touch the box.
        const double from = std::max(x1, box.left);
        const double to = std::min(x2, box.right);
        if (from > to) {
            continue;
        }
        const auto yAt = [&](double x) {
            return x2 == x1 ? y1 : y1 + (y2 - y1) * (x - x1) / (x2 - x1);
        };
        // An upright segment has no single height at its x, so its two ends are taken instead.
        const double a = x2 == x1 ? y1 : yAt(from);
        const double b = x2 == x1 ? y2 : yAt(to);
        // The segment is straight, so its heights between a and b lie between those two. From (0,
        // 0) to (10, 20) and a box from x 4 to 6 and y 9 to 11, a is 8 and b is 12, which spans
        // the box: it crosses.
        if (std::min(a, b) < box.bottom && std::max(a, b) > box.top) {
            return true;
        }
    }
    return false;
}

// Where a marker's label stands in the panel from `top` to `bottom`: beside its line, on the
// right where it fits inside the picture and clear of the line at `otherX`, else on the left,
// else beside both lines; in the highest row where no curve crosses it and it meets no box
// of `taken`, or else in the first row. Returns the box of its text.
TextBox labelPlace(const KeptMarker& marker, double otherX, double top, double bottom,
                   const std::vector<const std::vector<std::pair<double, double>>*>& curves,
                   const std::vector<TextBox>& taken) {
    constexpr double Apart = 4;
    constexpr double Rise = 9;  // above the baseline, for 11 units' type
    // timelineSvg takes the same 3 from the box's bottom to get the baseline back, so the two must
    // agree.
    constexpr double Drop = 3;  // below it
    const double width = cli::svgTextWidth(marker.label, KeptLabelSize);
    const double leftmost = std::min(marker.x, otherX);
    const double rightmost = std::max(marker.x, otherX);
    std::vector<double> froms;  // each place as the x where the text begins
    // The order is the preference. With a text 100 wide, the marker at 300 and the other line at
    // 350, the place at 304 would have that line run through it, so 196, left of the marker,
    // becomes the first choice, followed by 354, right of both lines.
    for (const double from : {marker.x + Apart, marker.x - Apart - width, rightmost + Apart,
                              leftmost - Apart - width}) {
        const bool inside = from >= Apart && from + width <= Width - Apart;
        // The text is widened by Apart on both sides, so the other line may not pass close beside
        // it either.
        const bool crossed = otherX > from - Apart && otherX < from + width + Apart;
        if (inside && !crossed) {
            froms.push_back(from);
        }
    }
    // The search and the fallback below need at least one place. This one stays inside the picture
    // but may lie over the other line; clamp requires that the text fits between the two margins.
    if (froms.empty()) {
        froms.push_back(std::clamp(marker.x + Apart, Apart, Width - Apart - width));
    }
    const auto boxAt = [&](double from, double baseline) {
        return TextBox{
            .left = from, .right = from + width, .top = baseline - Rise, .bottom = baseline + Drop};
    };
    // Rows are 14 apart, and the descent must stay inside the panel. For the panel from 96 to 290
    // the baselines run from 108 to 276, 13 rows.
    for (double baseline = top + 12; baseline + Drop <= bottom; baseline += 14) {
        // The places are tried within a row before going lower, so a higher row counts for more
        // than a preferred side.
        for (const double from : froms) {
            const TextBox box = boxAt(from, baseline);
            const bool clear =
                std::none_of(curves.begin(), curves.end(),
                             [&](const auto* curve) { return crosses(*curve, box); }) &&
                std::none_of(taken.begin(), taken.end(),
                             [&](const TextBox& other) { return other.meets(box); });
            if (clear) {
                return box;
            }
        }
    }
    // No place is clear, so the first choice is used regardless of the curves, one row lower for
    // each label already placed: with one box taken, the baseline is top + 26.
    return boxAt(froms.front(), top + 12 + 14 * static_cast<double>(taken.size()));
}

// The dashes are the same as in curve, so an entry must be given the same `dashed` as the curve it
// explains.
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
        // Both counts are drawn in the lower panel, so they share one largest value.
        mostCount = std::max({mostCount, row.quality.missedWins, row.quality.thrownDraws});
    }
    const double countStep = cli::svgTickStep(mostCount, 4);
    // Rounding up to a whole step puts the last tick on the panel's upper edge: with a step of 10,
    // a largest count of 37 gives 40.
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
    // The small allowance keeps the last tick when repeated addition ends a trifle above the
    // limit.
    for (double count = 0; count <= frame.counts.highest + 1e-9; count += countStep) {
        counts.push_back({count, format("%.0f", count)});
    }
    std::vector<cli::Tick> blocks;
    const double blockStep = cli::svgTickStep(static_cast<double>(rows.size()), 10);
    // Starts one step in, because there is no block 0 to mark.
    for (double block = blockStep; block <= static_cast<double>(rows.size()) + 1e-9;
         block += blockStep) {
        blocks.push_back({static_cast<double>(std::llround(block)), format("%.0f", block)});
    }
    const cli::PlotPanel& top = frame.percents;
    const cli::PlotPanel& bottom = frame.counts;
    cli::drawGrid(picture, top, percents);
    cli::drawGrid(picture, bottom, counts);
    // The panels share the block axis, so its ticks are written once, under the lower one.
    cli::drawTicks(picture, frame.blocks, {bottom.bottom}, blocks, middle(12));
    cli::drawAxes(picture, top);
    cli::drawAxes(picture, bottom);
    picture.text((Left + Right) / 2, bottom.bottom + 38, "test blocks", middle(13));
    // The rotation turns the text about its own anchor, (18, the panel's middle), so it reads
    // upwards and stays centred on the panel.
    picture.text(
        18, (top.top + top.bottom) / 2, "% of games",
        middle(13) + " transform=\"rotate(-90 18 " + svgNumber((top.top + top.bottom) / 2) + ")\"");
    picture.text(18, (bottom.top + bottom.bottom) / 2, "positions",
                 middle(13) + " transform=\"rotate(-90 18 " +
                     svgNumber((bottom.top + bottom.bottom) / 2) + ")\"");

    // Without rows the picture keeps its axes and legend. The markers' labels read rows.back(),
    // which needs at least one row.
    if (!rows.empty()) {
        std::vector<std::pair<double, double>> score, random, missed, thrown;
        for (std::size_t b = 0; b < rows.size(); ++b) {
            const TimelineRow& row = rows[b];
            const double x = frame.x(b + 1);
            score.emplace_back(x, top.y(row.report.percentNotLost));
            // Dividing by ten brings randomLoss to the panel's percent scale, and the 10.0 keeps
            // the fraction: 125 is drawn at 12.5.
            random.emplace_back(x, top.y(row.quality.randomLoss / 10.0));
            missed.emplace_back(x, bottom.y(row.quality.missedWins));
            thrown.emplace_back(x, bottom.y(row.quality.thrownDraws));
        }
        // Where the answers that it keeps begin, behind the curves, each line named beside it
        // where no curve and no other label is.
        const std::size_t answer = keptFrom(rows, &TimelineRow::answer);
        // keptFrom gives an index into the rows, so the markers add 1 to get the block. The cell
        // named is the last row's, as that is the one that was kept.
        const std::size_t opening = keptFrom(rows, &TimelineRow::opening);
        const std::array<KeptMarker, 2> markers = {
            KeptMarker{.x = frame.x(answer + 1),
                       .label = "answers b2 with " + cellName(rows.back().answer) + " from block " +
                                std::to_string(answer + 1)},
            KeptMarker{.x = frame.x(opening + 1),
                       .label = "opens with " + cellName(rows.back().opening) + " from block " +
                                std::to_string(opening + 1)}};
        // The lines run through both panels, so the counts below can be read against the same
        // blocks.
        for (const KeptMarker& marker : markers) {
            picture.line(marker.x, top.top, marker.x, bottom.bottom,
                         "class=\"kept\" stroke=\"#777777\" stroke-width=\"1\" "
                         "stroke-dasharray=\"2 3\"");
        }
        curve(picture, score, ScoreColour, "score", false);
        curve(picture, random, RandomColour, "random-loss", true);
        curve(picture, missed, MissedColour, "missed-wins", false);
        curve(picture, thrown, ThrownColour, "thrown-draws", true);
        std::vector<TextBox> labels;
        // There must be exactly two markers, since 1 - m picks the other one. The boxes already
        // placed are passed on, so the second label avoids the first; only the upper panel's
        // curves count, because the labels stand there.
        for (std::size_t m = 0; m < markers.size(); ++m) {
            labels.push_back(labelPlace(markers[m], markers[1 - m].x, top.top, top.bottom,
                                        {&score, &random}, labels));
            // A white rim keeps the label readable should a curve still cross it.
            picture.text(labels.back().left, labels.back().bottom - 3, markers[m].label,
                         " font-size=\"" + svgNumber(KeptLabelSize) +
                             "\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\"");
        }
    }
    // The entries repeat the colours and dashes passed to curve above, so a change to one needs
    // the same change in the other.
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
