#include "study/svg.h"

#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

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
    const std::string grid =
        std::string("stroke=\"") + cli::SvgGridColour + "\" stroke-width=\"1\"";
    const std::string axis =
        std::string("stroke=\"") + cli::SvgTextColour + "\" stroke-width=\"1\"";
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
    picture.text(18, (CurveTop + CurveBottom) / 2, "% of test games not lost",
                 " font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 18 " +
                     svgNumber((CurveTop + CurveBottom) / 2) + ")\"");
    picture.text(18, (BarsTop + BarsBottom) / 2, "% of runs",
                 " font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 18 " +
                     svgNumber((BarsTop + BarsBottom) / 2) + ")\"");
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

}  // namespace ttt::study
