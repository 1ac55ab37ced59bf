#include "study/svg.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <tuple>
#include <vector>

#include "cli/format.h"
#include "cli/svg.h"

namespace ttt::study {

using cli::svgNumber;
using cli::svgPoints;

namespace {

using cli::PlotLeft;
using cli::PlotRight;
using cli::PlotWidth;
using cli::Tick;

constexpr double Height = 500;
constexpr cli::PlotPanel CurvePanel{.top = 96, .bottom = 318, .highest = 100};
constexpr cli::PlotPanel BarsPanel{.top = 374, .bottom = 446, .highest = 1};

constexpr const char* MedianColour = "#1f4e8c";
constexpr const char* InnerBandColour = "#6f9bd1";
constexpr const char* OuterBandColour = "#c5d7ee";
constexpr const char* BarColour = "#4f9a5b";
constexpr const char* RandomColour = "#c0392b";

// Maps the figures to picture units. The games axis runs half a block beyond the last
// block, so that the last bar stands inside the plot.
class Picture : public cli::SvgBody {
public:
    Picture(double maxGames, std::int32_t blocks)
        : axis_{.lowest = 0, .highest = maxGames * (1.0 + 0.5 / blocks)} {}

    double x(double games) const { return axis_.x(games); }
    const cli::PlotAxis& axis() const { return axis_; }
    static double curveY(double percent) { return CurvePanel.y(percent); }
    static double barsY(double share) { return BarsPanel.y(share); }

private:
    cli::PlotAxis axis_;
};

// The labels of whole numbers of games from 0 to `most` in steps of `step`.
std::vector<Tick> gameTicks(double most, double step) {
    std::vector<Tick> ticks;
    for (double games = 0; games <= most + 1e-9; games += step) {
        ticks.push_back({games, std::to_string(static_cast<long long>(std::llround(games)))});
    }
    return ticks;
}

// Percentages from 0 to `most` in steps of `step`, each at its value over `per`: 100 for an
// axis of shares.
std::vector<Tick> percentTicks(int most, int step, double per = 1) {
    std::vector<Tick> ticks;
    for (int percent = 0; percent <= most; percent += step) {
        ticks.push_back({percent / per, std::to_string(percent)});
    }
    return ticks;
}

constexpr const char* TickLabels = " font-size=\"12\" text-anchor=\"middle\"";

// A band between two quantiles: along the upper one, back along the lower one.
void band(Picture& picture, const StudyStatistics& statistics, int Spread::*lower,
          int Spread::*upper, const char* colour, const char* name) {
    std::vector<std::pair<double, double>> outline;
    for (std::int32_t b = 0; b < statistics.blocks(); ++b) {
        outline.emplace_back(picture.x(statistics.games(b)),
                             Picture::curveY(statistics.spread(b).*upper));
    }
    for (std::int32_t b = statistics.blocks() - 1; b >= 0; --b) {
        outline.emplace_back(picture.x(statistics.games(b)),
                             Picture::curveY(statistics.spread(b).*lower));
    }
    picture.add(std::string("<polygon class=\"") + name + "\" points=\"" + svgPoints(outline) +
                "\" fill=\"" + colour + "\" stroke=\"" + colour + "\" stroke-width=\"1\"/>");
}

void axes(Picture& picture, double maxGames, bool quality) {
    cli::drawGrid(picture, CurvePanel, percentTicks(100, 20));
    cli::drawGrid(picture, BarsPanel, percentTicks(100, 50, 100));
    cli::drawTicks(picture, picture.axis(), {CurvePanel.bottom, BarsPanel.bottom},
                   gameTicks(maxGames, cli::svgTickStep(maxGames, 10)), TickLabels);
    cli::drawAxes(picture, CurvePanel);
    cli::drawAxes(picture, BarsPanel);
    picture.text((PlotLeft + PlotRight) / 2, BarsPanel.bottom + 38, "test games played",
                 " font-size=\"13\" text-anchor=\"middle\"");
    // With the games against a random mover beside the test games, the axis holds both.
    picture.uprightLabel(18, (CurvePanel.top + CurvePanel.bottom) / 2,
                         quality ? "% of games not lost" : "% of test games not lost");
    picture.uprightLabel(18, (BarsPanel.top + BarsPanel.bottom) / 2, "% of runs");
    picture.text(PlotLeft + 4, BarsPanel.top - 8, "runs whose block lost no game",
                 " font-size=\"13\"");
}

// One row above the plot, so that it never hides a part of the curve: each curve and band
// named by what it shows, the entries as far apart as their words need.
void legend(Picture& picture, bool quality) {
    const double y = CurvePanel.top - 14;
    double x = PlotLeft - 56;
    const auto entry = [&](const std::string& label) {
        picture.text(x + 28, y + 4, label, " font-size=\"12\"");
        x += 28 + cli::svgTextWidth(label, 12) + 12;
    };
    picture.line(x, y, x + 22, y,
                 std::string("stroke=\"") + MedianColour + "\" stroke-width=\"2.5\"");
    entry("median: test games not lost");
    for (const auto& [colour, label] : {std::pair{InnerBandColour, "25-75 % of runs"},
                                        std::pair{OuterBandColour, "10-90 % of runs"}}) {
        picture.rect(x, y - 5, 22, 10, colour);
        entry(label);
    }
    if (quality) {
        picture.line(x, y, x + 22, y,
                     std::string("stroke=\"") + RandomColour +
                         "\" stroke-width=\"2.5\" stroke-dasharray=\"6 3\"");
        entry("median: games not lost to a random mover");
    }
}

}  // namespace

std::string learningCurveSvg(const StudyStatistics& statistics, const RunsStudied& runs,
                             bool interrupted) {
    const std::int32_t blocks = statistics.blocks();
    const double maxGames = statistics.runs() > 0 ? statistics.games(blocks - 1) : 10.0 * blocks;
    Picture picture(maxGames > 0 ? maxGames : 1.0, blocks);

    RunsDescription description{
        .runs = "no run completed", .seconds = {}, .times = {}, .settings = {}};
    if (runs.runs > 0) {
        description = describeRuns(runs);
    }
    const std::string title = "Learning curve of tictactoe-learner" +
                              (description.settings.empty() ? "" : ", " + description.settings);
    if (interrupted) {
        description.runs += ", interrupted";
    }
    const std::string seconds =
        runs.runs > 0 ? description.seconds + " " + description.times : std::string();
    const std::string subtitle =
        seconds.empty() ? description.runs : description.runs + ", " + seconds;
    picture.rect(0, 0, PlotWidth, Height, "#ffffff");
    picture.text(PlotWidth / 2, 24, title,
                 " font-size=\"18\" font-weight=\"bold\" text-anchor=\"middle\"");
    picture.text(PlotWidth / 2, 44, description.runs, " font-size=\"13\" text-anchor=\"middle\"");
    picture.text(PlotWidth / 2, 61, seconds, " font-size=\"12\" text-anchor=\"middle\"");
    axes(picture, maxGames, statistics.quality());

    if (statistics.runs() > 0) {
        band(picture, statistics, &Spread::p10, &Spread::p90, OuterBandColour, "band-10-90");
        band(picture, statistics, &Spread::p25, &Spread::p75, InnerBandColour, "band-25-75");
        std::vector<std::pair<double, double>> median;
        for (std::int32_t b = 0; b < blocks; ++b) {
            median.emplace_back(picture.x(statistics.games(b)),
                                Picture::curveY(statistics.spread(b).median));
        }
        picture.add("<polyline class=\"median\" points=\"" + svgPoints(median) +
                    "\" fill=\"none\" stroke=\"" + MedianColour +
                    "\" stroke-width=\"2.5\" stroke-linejoin=\"round\"/>");
        if (blocks <= 60) {
            for (const auto& [px, py] : median) {
                picture.add("<circle cx=\"" + svgNumber(px) + "\" cy=\"" + svgNumber(py) +
                            "\" r=\"3\" fill=\"" + MedianColour + "\"/>");
            }
        }
        // Bars fill seven tenths of the room between blocks.
        const double barWidth = 0.7 * (picture.x(maxGames / blocks) - picture.x(0));
        for (std::int32_t b = 0; b < blocks; ++b) {
            const double top = Picture::barsY(statistics.lossFreeShare(b));
            picture.rect(picture.x(statistics.games(b)) - barWidth / 2, top, barWidth,
                         BarsPanel.bottom - top, BarColour, "loss-free");
        }
        if (statistics.quality()) {
            // Beside the score, the median share of games not lost against an opponent that
            // moves at random.
            std::vector<std::pair<double, double>> random;
            for (std::int32_t b = 0; b < blocks; ++b) {
                random.emplace_back(
                    picture.x(statistics.games(b)),
                    Picture::curveY(100.0 - statistics.randomLossSpread(b).median / 10.0));
            }
            picture.add("<polyline class=\"random-median\" points=\"" + svgPoints(random) +
                        "\" fill=\"none\" stroke=\"" + RandomColour +
                        "\" stroke-width=\"2.5\" stroke-dasharray=\"6 3\" "
                        "stroke-linejoin=\"round\"/>");
        }
        legend(picture, statistics.quality());
    }

    return cli::svgDocument(PlotWidth, Height, cli::SvgTextColour, title + ": " + subtitle,
                            picture);
}

namespace {

// The Okabe-Ito palette, which readers with any common colour blindness tell apart; groups
// beyond it take the same colours again with a dash pattern of their own, so that no two
// groups of a comparison are drawn alike.
constexpr std::array<const char*, 8> GroupColours = {"#0072b2", "#e69f00", "#009e73", "#cc79a7",
                                                     "#d55e00", "#56b4e9", "#000000", "#f0e442"};
constexpr std::array<const char*, 4> GroupDashes = {"", "6 3", "2 3", "8 3 2 3"};
static_assert(GroupColours.size() * GroupDashes.size() >= MostGroups);

const char* groupColour(std::size_t g) {
    return GroupColours[g % GroupColours.size()];
}
std::string groupDashes(std::size_t g) {
    const std::string_view dashes = GroupDashes[g / GroupColours.size()];
    return dashes.empty() ? "" : " stroke-dasharray=\"" + std::string(dashes) + "\"";
}

constexpr double PanelHeight = 190;
constexpr double PanelGap = 62;
constexpr double LegendRow = 18;

// One panel of the comparison: a measure's curves, block by block, from `top` down, its
// axis up to `highest` percent, over the axis of the games.
struct Panel {
    cli::PlotPanel frame;
    cli::PlotAxis games;
    double x(double played) const { return games.x(played); }
    double y(double percent) const { return frame.y(percent); }
};

Panel panelAt(double top, double maxGames, int highest = 100) {
    return {
        .frame = {.top = top, .bottom = top + PanelHeight, .highest = static_cast<double>(highest)},
        .games = {.lowest = 0, .highest = maxGames}};
}

void panelAxes(cli::SvgBody& picture, const Panel& panel, const std::string& label) {
    const int highest = static_cast<int>(panel.frame.highest);
    cli::drawGrid(picture, panel.frame,
                  percentTicks(highest, static_cast<int>(cli::svgTickStep(highest, 6))));
    cli::drawTicks(picture, panel.games, {panel.frame.bottom},
                   gameTicks(panel.games.highest, cli::svgTickStep(panel.games.highest, 10)),
                   TickLabels);
    cli::drawAxes(picture, panel.frame);
    picture.uprightLabel(18, panel.frame.top + PanelHeight / 2, label);
}

// The labels at the curves' ends: their rows' height, and the width of a column of them,
// which holds the widest, "26", in bold at 12 px.
constexpr double LabelHeight = 12;
constexpr double LabelColumn = 18;

// The columns of labels of `groups` curves in a panel, as few as let each keep its own row.
std::size_t labelColumns(std::size_t groups) {
    const auto rows = static_cast<std::size_t>(PanelHeight / LabelHeight) + 1;
    return (groups + rows - 1) / rows;
}

// Where the labels at the curves' ends stand, from the heights of the ends: in columns beside
// the plot, as few as let every label keep its own row, each as near its curve's end as
// the labels above and below it let it, and all within the panel. Returns each label's
// height and column, with its group.
std::vector<std::pair<std::pair<double, std::size_t>, std::size_t>> spreadLabels(
    std::vector<std::pair<double, std::size_t>> ends, const cli::PlotPanel& panel) {
    std::sort(ends.begin(), ends.end());
    const std::size_t columns = labelColumns(ends.size());
    std::vector<std::pair<std::pair<double, std::size_t>, std::size_t>> labels;
    for (std::size_t column = 0; column < columns; ++column) {
        std::vector<std::size_t> mine;  // the ends of this column, from the top
        for (std::size_t e = column; e < ends.size(); e += columns) {
            mine.push_back(e);
        }
        std::vector<double> y;
        for (const std::size_t e : mine) {
            y.push_back(std::clamp(ends[e].first, panel.top, panel.bottom));
        }
        for (std::size_t i = 1; i < y.size(); ++i) {
            y[i] = std::max(y[i], y[i - 1] + LabelHeight);
        }
        // Pushed below the panel, the labels move up again, as far as they must.
        for (std::size_t i = y.size(); i-- > 0;) {
            const double below = i + 1 < y.size() ? y[i + 1] - LabelHeight : panel.bottom;
            y[i] = std::min(y[i], below);
        }
        for (std::size_t i = 0; i < mine.size(); ++i) {
            labels.push_back({{y[i], column}, ends[mine[i]].second});
        }
    }
    return labels;
}

// Each group's band and median of one measure: `spread` gives a block's quartiles in
// percent. Each curve ends in its group's letter, the letters kept apart where the curves
// meet.
template <typename SpreadOf>
void panelCurves(cli::SvgBody& picture, const Panel& panel, const Comparison& comparison,
                 const char* name, SpreadOf spreadOf) {
    std::vector<std::pair<double, std::size_t>> ends;
    for (std::size_t g = 0; g < comparison.groups.size(); ++g) {
        const StudyStatistics& statistics = comparison.groups[g].statistics;
        const char* colour = groupColour(g);
        std::vector<std::pair<double, double>> outline;
        std::vector<std::pair<double, double>> median;
        for (std::int32_t b = 0; b < comparison.blocks; ++b) {
            const auto [p25, p50, p75] = spreadOf(statistics, b);
            outline.emplace_back(panel.x(statistics.games(b)), panel.y(p75));
            median.emplace_back(panel.x(statistics.games(b)), panel.y(p50));
        }
        for (std::int32_t b = comparison.blocks - 1; b >= 0; --b) {
            outline.emplace_back(panel.x(statistics.games(b)),
                                 panel.y(std::get<0>(spreadOf(statistics, b))));
        }
        picture.add(std::string("<polygon class=\"") + name + "-band\" points=\"" +
                    svgPoints(outline) + "\" fill=\"" + colour +
                    "\" fill-opacity=\"0.15\" stroke=\"none\"/>");
        picture.add(std::string("<polyline class=\"") + name + "-median\" points=\"" +
                    svgPoints(median) + "\" fill=\"none\" stroke=\"" + colour +
                    "\" stroke-width=\"2.5\" stroke-linejoin=\"round\"" + groupDashes(g) + "/>");
        if (median.size() == 1) {
            // A curve of one block is its point.
            picture.add("<circle cx=\"" + svgNumber(median[0].first) + "\" cy=\"" +
                        svgNumber(median[0].second) + "\" r=\"4\" fill=\"" + colour + "\"/>");
        }
        ends.emplace_back(median.back().second, g);
    }
    for (const auto& [at, g] : spreadLabels(ends, panel.frame)) {
        const auto [y, column] = at;
        picture.text(
            PlotRight + 4 + LabelColumn * static_cast<double>(column), y + 4, groupName(g),
            std::string(" font-size=\"12\" font-weight=\"bold\" fill=\"") + groupColour(g) + "\"");
    }
}

}  // namespace

std::string comparisonSvg(const Comparison& comparison) {
    const std::size_t groups = comparison.groups.size();
    const double legendRows = std::ceil(static_cast<double>(groups) / 2.0);
    const double firstTop = 70 + LegendRow * legendRows + 16;
    const int panels = comparison.quality ? 2 : 1;
    const double height = firstTop + panels * (PanelHeight + PanelGap) - 10;
    // Wider than the other pictures when the labels beside the plot need it.
    const double width = std::max(
        PlotWidth, PlotRight + 4 + LabelColumn * static_cast<double>(labelColumns(groups)) + 4);
    cli::SvgBody picture;
    picture.rect(0, 0, width, height, "#ffffff");
    const std::string title = "Comparison of tictactoe-learner runs";
    const std::string subtitle = cli::format(
        "%zu groups of runs of %d test blocks; each curve the median of its "
        "group, its band the 25 to 75 %% of the runs",
        groups, comparison.blocks);
    picture.text(PlotWidth / 2, 24, title,
                 " font-size=\"18\" font-weight=\"bold\" text-anchor=\"middle\"");
    picture.text(PlotWidth / 2, 44, subtitle, " font-size=\"12\" text-anchor=\"middle\"");
    for (std::size_t g = 0; g < groups; ++g) {
        const double x = PlotLeft + (g % 2 == 0 ? 0.0 : 350.0);
        const double y = 66 + LegendRow * std::floor(static_cast<double>(g) / 2.0);
        picture.line(
            x, y, x + 22, y,
            std::string("stroke=\"") + groupColour(g) + "\" stroke-width=\"2.5\"" + groupDashes(g));
        std::string label = groupName(g) + "  " + comparison.groups[g].label;
        // A long file name keeps its end, which tells the files apart.
        if (label.size() > 48) {
            label = label.substr(0, 3) + "..." + label.substr(label.size() - 42);
        }
        picture.text(x + 28, y + 4, label, " font-size=\"12\"");
    }
    const double maxGames = 10.0 * comparison.blocks;
    const Panel notLost = panelAt(firstTop, maxGames * (1.0 + 0.5 / comparison.blocks));
    panelAxes(picture, notLost, "% of test games not lost");
    panelCurves(
        picture, notLost, comparison, "not-lost", [](const StudyStatistics& s, std::int32_t b) {
            const Spread spread = s.spread(b);
            return std::tuple<double, double, double>(spread.p25, spread.median, spread.p75);
        });
    double bottom = notLost.y(0);
    if (comparison.quality) {
        // Up to the next 10 % above every group's 75th percentile.
        int highest = 20;
        for (const ComparedGroup& group : comparison.groups) {
            for (std::int32_t b = 0; b < comparison.blocks; ++b) {
                const int p75 = group.statistics.randomLossSpread(b).p75;
                highest = std::max(highest, (p75 + 99) / 100 * 10);
            }
        }
        const Panel random =
            panelAt(firstTop + PanelHeight + PanelGap, notLost.games.highest, highest);
        panelAxes(picture, random, "% a random mover wins");
        panelCurves(picture, random, comparison, "random-wins",
                    [](const StudyStatistics& s, std::int32_t b) {
                        const Spread spread = s.randomLossSpread(b);
                        return std::tuple<double, double, double>(
                            spread.p25 / 10.0, spread.median / 10.0, spread.p75 / 10.0);
                    });
        bottom = random.y(0);
    }
    picture.text((PlotLeft + PlotRight) / 2, bottom + 38, "test games played",
                 " font-size=\"13\" text-anchor=\"middle\"");
    return cli::svgDocument(width, height, cli::SvgTextColour, title + ": " + subtitle, picture);
}

}  // namespace ttt::study
