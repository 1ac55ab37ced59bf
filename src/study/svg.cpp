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

constexpr double Width = 800;
constexpr double Height = 500;
constexpr double Left = 72;  // plot area, in picture units
constexpr double Right = 770;
constexpr double CurveTop = 96;
constexpr double CurveBottom = 318;
constexpr double BarsTop = 374;
constexpr double BarsBottom = 446;

constexpr const char* MedianColour = "#1f4e8c";
constexpr const char* InnerBandColour = "#6f9bd1";
constexpr const char* OuterBandColour = "#c5d7ee";
constexpr const char* BarColour = "#4f9a5b";
constexpr const char* RandomColour = "#c0392b";

// Maps the figures to picture units. The games axis runs half a block beyond the last
// block, so that the last bar stands inside the plot.
class Picture : public cli::SvgBody {
public:
    Picture(double maxGames, std::int32_t blocks) : axisGames_(maxGames * (1.0 + 0.5 / blocks)) {}

    double x(double games) const { return Left + (Right - Left) * games / axisGames_; }
    static double curveY(double percent) {
        return CurveBottom - (CurveBottom - CurveTop) * percent / 100.0;
    }
    static double barsY(double share) { return BarsBottom - (BarsBottom - BarsTop) * share; }

private:
    double axisGames_;
};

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

void axes(Picture& picture, double maxGames) {
    const std::string& grid = cli::SvgGridStroke;
    const std::string& axis = cli::SvgAxisStroke;
    const std::string small = " font-size=\"12\" text-anchor=\"end\"";
    for (int percent = 0; percent <= 100; percent += 20) {
        const double y = Picture::curveY(percent);
        picture.line(Left, y, Right, y, grid);
        picture.text(Left - 6, y + 4, std::to_string(percent), small);
    }
    for (const int percent : {0, 50, 100}) {
        const double y = Picture::barsY(percent / 100.0);
        picture.line(Left, y, Right, y, grid);
        picture.text(Left - 6, y + 4, std::to_string(percent), small);
    }
    const double step = cli::svgTickStep(maxGames, 10);
    for (double games = 0; games <= maxGames + 1e-9; games += step) {
        const double x = picture.x(games);
        picture.line(x, CurveBottom, x, CurveBottom + 5, axis);
        picture.line(x, BarsBottom, x, BarsBottom + 5, axis);
        const std::string label = std::to_string(static_cast<long long>(std::llround(games)));
        picture.text(x, CurveBottom + 18, label, " font-size=\"12\" text-anchor=\"middle\"");
        picture.text(x, BarsBottom + 18, label, " font-size=\"12\" text-anchor=\"middle\"");
    }
    picture.line(Left, CurveBottom, Right, CurveBottom, axis);
    picture.line(Left, CurveTop, Left, CurveBottom, axis);
    picture.line(Left, BarsBottom, Right, BarsBottom, axis);
    picture.line(Left, BarsTop, Left, BarsBottom, axis);
    picture.text((Left + Right) / 2, BarsBottom + 38, "test games played",
                 " font-size=\"13\" text-anchor=\"middle\"");
    picture.uprightLabel(18, (CurveTop + CurveBottom) / 2, "% of test games not lost");
    picture.uprightLabel(18, (BarsTop + BarsBottom) / 2, "% of runs");
    picture.text(Left + 4, BarsTop - 8, "runs whose block lost no game", " font-size=\"13\"");
}

// One row above the plot, so that it never hides a part of the curve.
void legend(Picture& picture, bool quality) {
    const double y = CurveTop - 14;
    double x = Left;
    picture.line(x, y, x + 22, y,
                 std::string("stroke=\"") + MedianColour + "\" stroke-width=\"2.5\"");
    picture.text(x + 28, y + 4, "median of the runs", " font-size=\"12\"");
    for (const auto& [colour, label] : {std::pair{InnerBandColour, "25 to 75 % of the runs"},
                                        std::pair{OuterBandColour, "10 to 90 % of the runs"}}) {
        x += 170;
        picture.rect(x, y - 5, 22, 10, colour);
        picture.text(x + 28, y + 4, label, " font-size=\"12\"");
    }
    if (quality) {
        x += 170;
        picture.line(x, y, x + 22, y,
                     std::string("stroke=\"") + RandomColour +
                         "\" stroke-width=\"2.5\" stroke-dasharray=\"6 3\"");
        picture.text(x + 28, y + 4, "not lost to a random mover", " font-size=\"12\"");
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
    picture.rect(0, 0, Width, Height, "#ffffff");
    picture.text(Width / 2, 24, title,
                 " font-size=\"18\" font-weight=\"bold\" text-anchor=\"middle\"");
    picture.text(Width / 2, 44, description.runs, " font-size=\"13\" text-anchor=\"middle\"");
    picture.text(Width / 2, 61, seconds, " font-size=\"12\" text-anchor=\"middle\"");
    axes(picture, maxGames);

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
                         BarsBottom - top, BarColour, "loss-free");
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

    return cli::svgDocument(Width, Height, cli::SvgTextColour, title + ": " + subtitle, picture);
}

namespace {

// The Okabe-Ito palette, which readers with any common colour blindness tell apart; groups
// beyond it take the same colours again with dashed curves.
constexpr std::array<const char*, 8> GroupColours = {"#0072b2", "#e69f00", "#009e73", "#cc79a7",
                                                     "#d55e00", "#56b4e9", "#000000", "#f0e442"};

const char* groupColour(std::size_t g) {
    return GroupColours[g % GroupColours.size()];
}
std::string groupDashes(std::size_t g) {
    return g >= GroupColours.size() ? " stroke-dasharray=\"6 3\"" : "";
}

constexpr double PanelHeight = 190;
constexpr double PanelGap = 62;
constexpr double LegendRow = 18;

// One panel of the comparison: a measure's curves, block by block, from `top` down.
// Its axis runs up to `highest` percent.
struct Panel {
    double top = 0;
    double maxGames = 0;
    int highest = 100;
    double x(double games) const { return Left + (Right - Left) * games / maxGames; }
    double y(double percent) const { return top + PanelHeight * (1.0 - percent / highest); }
};

void panelAxes(cli::SvgBody& picture, const Panel& panel, const std::string& label) {
    const std::string& grid = cli::SvgGridStroke;
    const std::string& axis = cli::SvgAxisStroke;
    const double bottom = panel.y(0);
    const int percentStep = static_cast<int>(cli::svgTickStep(panel.highest, 6));
    for (int percent = 0; percent <= panel.highest; percent += percentStep) {
        picture.line(Left, panel.y(percent), Right, panel.y(percent), grid);
        picture.text(Left - 6, panel.y(percent) + 4, std::to_string(percent),
                     " font-size=\"12\" text-anchor=\"end\"");
    }
    const double step = cli::svgTickStep(panel.maxGames, 10);
    for (double games = 0; games <= panel.maxGames + 1e-9; games += step) {
        const double x = panel.x(games);
        picture.line(x, bottom, x, bottom + 5, axis);
        picture.text(x, bottom + 18, std::to_string(static_cast<long long>(std::llround(games))),
                     " font-size=\"12\" text-anchor=\"middle\"");
    }
    picture.line(Left, bottom, Right, bottom, axis);
    picture.line(Left, panel.top, Left, bottom, axis);
    const double middle = panel.top + PanelHeight / 2;
    picture.uprightLabel(18, middle, label);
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
        ends.emplace_back(median.back().second, g);
    }
    std::sort(ends.begin(), ends.end());
    constexpr double LetterHeight = 12;
    for (std::size_t e = 1; e < ends.size(); ++e) {
        ends[e].first = std::max(ends[e].first, ends[e - 1].first + LetterHeight);
    }
    for (const auto& [y, g] : ends) {
        picture.text(
            Right + 4, y + 4, std::string(1, groupLetter(g)),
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
    cli::SvgBody picture;
    picture.rect(0, 0, Width, height, "#ffffff");
    const std::string title = "Comparison of tictactoe-learner runs";
    const std::string subtitle = cli::format(
        "%zu groups of runs of %d test blocks; each curve the median of its "
        "group, its band the 25 to 75 %% of the runs",
        groups, comparison.blocks);
    picture.text(Width / 2, 24, title,
                 " font-size=\"18\" font-weight=\"bold\" text-anchor=\"middle\"");
    picture.text(Width / 2, 44, subtitle, " font-size=\"12\" text-anchor=\"middle\"");
    for (std::size_t g = 0; g < groups; ++g) {
        const double x = Left + (g % 2 == 0 ? 0.0 : 350.0);
        const double y = 66 + LegendRow * std::floor(static_cast<double>(g) / 2.0);
        picture.line(
            x, y, x + 22, y,
            std::string("stroke=\"") + groupColour(g) + "\" stroke-width=\"2.5\"" + groupDashes(g));
        std::string label = std::string(1, groupLetter(g)) + "  " + comparison.groups[g].label;
        // A long file name keeps its end, which tells the files apart.
        if (label.size() > 48) {
            label = label.substr(0, 3) + "..." + label.substr(label.size() - 42);
        }
        picture.text(x + 28, y + 4, label, " font-size=\"12\"");
    }
    const double maxGames = 10.0 * comparison.blocks;
    const Panel notLost{.top = firstTop, .maxGames = maxGames * (1.0 + 0.5 / comparison.blocks)};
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
        const Panel random{.top = firstTop + PanelHeight + PanelGap,
                           .maxGames = notLost.maxGames,
                           .highest = highest};
        panelAxes(picture, random, "% a random mover wins");
        panelCurves(picture, random, comparison, "random-wins",
                    [](const StudyStatistics& s, std::int32_t b) {
                        const Spread spread = s.randomLossSpread(b);
                        return std::tuple<double, double, double>(
                            spread.p25 / 10.0, spread.median / 10.0, spread.p75 / 10.0);
                    });
        bottom = random.y(0);
    }
    picture.text((Left + Right) / 2, bottom + 38, "test games played",
                 " font-size=\"13\" text-anchor=\"middle\"");
    return cli::svgDocument(Width, height, cli::SvgTextColour, title + ": " + subtitle, picture);
}

}  // namespace ttt::study
