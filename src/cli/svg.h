#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ttt::cli {

// The colours of a picture's text and axes, and of its grid lines.
inline constexpr const char* SvgTextColour = "#222222";
inline constexpr const char* SvgGridColour = "#d9d9d9";

// How a grid line and an axis are drawn.
inline const std::string SvgGridStroke =
    std::string("stroke=\"") + SvgGridColour + "\" stroke-width=\"1\"";
inline const std::string SvgAxisStroke =
    std::string("stroke=\"") + SvgTextColour + "\" stroke-width=\"1\"";

// Text for SVG: &, <, >, " and ' as entities.
std::string escapeXml(std::string_view text);

// A length or a coordinate as a picture writes it: one decimal, "318.0".
std::string svgNumber(double value);

// Points as a polyline or a polygon takes them: "72.0,318.0 80.5,300.2".
std::string svgPoints(const std::vector<std::pair<double, double>>& at);

// A step of 1, 2 or 5 times a power of ten that cuts [0, span] into at most `most` parts:
// the distance between the ticks of an axis.
double svgTickStep(double span, int most);

// How wide `text` stands in the pictures' sans-serif type of `fontSize`, bold or not: from
// the widths of DejaVu Sans, wider than most sans-serif faces, so that a layout that gives
// a text this room keeps it inside in any of them.
double svgTextWidth(std::string_view text, double fontSize, bool bold = false);

// The elements of a picture, one a line, in the order they are drawn.
class SvgBody {
public:
    void add(const std::string& element) { body_ += "  " + element + "\n"; }

    // A text at (x, y), with more attributes when given: " font-size=\"12\"".
    void text(double x, double y, std::string_view content, const std::string& more = {});

    // A filled rectangle, with a class when one is given, and more attributes.
    void rect(double x, double y, double width, double height, std::string_view fill,
              std::string_view name = {}, const std::string& more = {});

    void line(double x1, double y1, double x2, double y2, const std::string& style);

    // An axis's name, upright along it: centred on (x, y) and turned a quarter left.
    void uprightLabel(int x, double y, std::string_view content);

    const std::string& body() const { return body_; }

private:
    std::string body_;
};

// The lab's plots: pictures 800 units wide whose panels share the plot area from PlotLeft to
// PlotRight, their axes' labels on the left and below.
inline constexpr double PlotWidth = 800;
inline constexpr double PlotLeft = 72;
inline constexpr double PlotRight = 770;

// The horizontal axis of a plot: `lowest` at PlotLeft and `highest` at PlotRight.
struct PlotAxis {
    double lowest = 0;
    double highest = 1;
    double x(double value) const {
        return highest <= lowest
                   ? (PlotLeft + PlotRight) / 2
                   : PlotLeft + (PlotRight - PlotLeft) * (value - lowest) / (highest - lowest);
    }
};

// One panel of a plot: the band from `top` to `bottom`, its values from 0 at the bottom to
// `highest` at the top.
struct PlotPanel {
    double top = 0;
    double bottom = 0;
    double highest = 100;
    double y(double value) const { return bottom - (bottom - top) * value / highest; }
};

// A value of an axis and its label.
struct Tick {
    double value = 0;
    std::string label;
};

// The grid of a panel: a line across the plot area at each tick's value, its label at the
// left.
void drawGrid(SvgBody& picture, const PlotPanel& panel, const std::vector<Tick>& ticks);

// The ticks of the horizontal axis under the panels that end at `bottoms`: each tick's short
// lines under every one of them, then its labels, which take `labelAttributes`.
void drawTicks(SvgBody& picture, const PlotAxis& axis, std::initializer_list<double> bottoms,
               const std::vector<Tick>& ticks, const std::string& labelAttributes);

// The axes of a panel: its bottom and its left edge.
void drawAxes(SvgBody& picture, const PlotPanel& panel);

// A self-contained SVG of `width` x `height` in sans-serif type of `textColour`, with its
// title and its elements.
std::string svgDocument(double width, double height, std::string_view textColour,
                        std::string_view title, const SvgBody& body);

}  // namespace ttt::cli
