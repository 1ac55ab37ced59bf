/*
 * Builds an SVG picture as plain text. The drawing functions turn values into coordinates through
 * a panel or an axis and append elements to an SvgBody, which svgDocument finally wraps in the
 * root element. Coordinates pass through svgNumber, while text content and the title pass through
 * escapeXml; colours, styles and extra attributes go in as given, so callers must supply them as
 * valid markup. Later elements paint over earlier ones, so the order of the calls decides what
 * stays visible.
 */
#include "cli/svg.h"

#include <array>

#include "cli/format.h"

namespace ttt::cli {

// One pass over the input keeps the ampersand of an entity just written from being escaped again:
// "a<b" gives "a&lt;b". Other bytes are copied unchanged, so UTF-8 sequences stay whole.
std::string escapeXml(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Sums an advance for each byte, then scales: "a1" at size 10 is (613 + 636) / 1000 * 10 = 12.49,
// and a tenth more in bold.
double svgTextWidth(std::string_view text, double fontSize, bool bold) {
    // Advances in thousandths of the font size: the lower-case letters a to z, then the
    // digits, and a few signs; other letters and signs as the widest capitals.
    constexpr std::array<int, 26> Lower = {613, 635, 550, 635, 615, 352, 635, 634, 278,
                                           278, 579, 278, 974, 634, 612, 635, 635, 411,
                                           521, 392, 634, 592, 818, 592, 592, 525};
    constexpr int Digit = 636;
    double thousandths = 0;
    for (const char c : text) {
        if (c >= 'a' && c <= 'z') {
            thousandths += Lower[static_cast<std::size_t>(c - 'a')];
        } else if (c >= '0' && c <= '9') {
            thousandths += Digit;
        } else if (c == ' ' || c == '.' || c == ',' || c == ':' || c == ';' || c == '\'') {
            thousandths += 318;
        } else if (c == '-' || c == '(' || c == ')' || c == '/') {
            thousandths += 390;
        } else if (c == '+' || c == '=') {
            thousandths += 838;
        } else if (c == '%') {
            thousandths += 950;
        } else {
            // Bytes are counted, not characters, so a two-byte UTF-8 letter adds 1580 and the
            // estimate errs on the wide side.
            thousandths += 790;
        }
    }
    return thousandths / 1000.0 * fontSize * (bold ? 1.1 : 1.0);
}

std::string svgNumber(double value) {
    return format("%.1f", value);
}

std::string svgPoints(const std::vector<std::pair<double, double>>& at) {
    std::string text;
    for (const auto& [px, py] : at) {
        // A number is never empty text, so this holds back the space before the first point alone.
        if (!text.empty()) {
            text += ' ';
        }
        text += svgNumber(px);
        text += ',';
        text += svgNumber(py);
    }
    return text;
}

// Starts at 1 and never goes below it, so a span of zero or less gives 1. The factors 2, 2.5 and 2
// lead through 2 and 5 to the next power of ten: a span of 90 with at most 5 parts tries 1, 2, 5,
// 10 and stops at 20, which gives 4.5.
double svgTickStep(double span, int most) {
    double step = 1;
    while (span / step > most) {
        for (const double factor : {2.0, 2.5, 2.0}) {
            step *= factor;
            // Leaves the factors as soon as the step is large enough; the outer condition is then
            // false as well.
            if (span / step <= most) {
                break;
            }
        }
    }
    return step;
}

void SvgBody::text(double x, double y, std::string_view content, const std::string& more) {
    add("<text x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\"" + more + ">" +
        escapeXml(content) + "</text>");
}

void SvgBody::uprightLabel(int x, double y, std::string_view content) {
    // The rotation turns about the text's own anchor; another centre would swing the label away
    // from (x, y).
    text(x, y, content,
         " font-size=\"13\" text-anchor=\"middle\" transform=\"rotate(-90 " + std::to_string(x) +
             " " + svgNumber(y) + ")\"");
}

void SvgBody::rect(double x, double y, double width, double height, std::string_view fill,
                   std::string_view name, const std::string& more) {
    std::string element = "<rect";
    if (!name.empty()) {
        element += " class=\"" + std::string(name) + "\"";
    }
    element += " x=\"" + svgNumber(x) + "\" y=\"" + svgNumber(y) + "\" width=\"" +
               svgNumber(width) + "\" height=\"" + svgNumber(height) + "\" fill=\"" +
               std::string(fill) + "\"" + more + "/>";
    add(element);
}

void SvgBody::line(double x1, double y1, double x2, double y2, const std::string& style) {
    add("<line x1=\"" + svgNumber(x1) + "\" y1=\"" + svgNumber(y1) + "\" x2=\"" + svgNumber(x2) +
        "\" y2=\"" + svgNumber(y2) + "\" " + style + "/>");
}

void drawGrid(SvgBody& picture, const PlotPanel& panel, const std::vector<Tick>& ticks) {
    for (const Tick& tick : ticks) {
        const double y = panel.y(tick.value);
        picture.line(PlotLeft, y, PlotRight, y, SvgGridStroke);
        // SVG's y grows downwards and places the baseline, so 4 more units bring the label's
        // middle near the line.
        picture.text(PlotLeft - 6, y + 4, tick.label, " font-size=\"12\" text-anchor=\"end\"");
    }
}

void drawTicks(SvgBody& picture, const PlotAxis& axis, std::initializer_list<double> bottoms,
               const std::vector<Tick>& ticks, const std::string& labelAttributes) {
    for (const Tick& tick : ticks) {
        const double x = axis.x(tick.value);
        for (const double bottom : bottoms) {
            picture.line(x, bottom, x, bottom + 5, SvgAxisStroke);
        }
        for (const double bottom : bottoms) {
            picture.text(x, bottom + 18, tick.label, labelAttributes);
        }
    }
}

void drawAxes(SvgBody& picture, const PlotPanel& panel) {
    picture.line(PlotLeft, panel.bottom, PlotRight, panel.bottom, SvgAxisStroke);
    picture.line(PlotLeft, panel.top, PlotLeft, panel.bottom, SvgAxisStroke);
}

std::string svgDocument(double width, double height, std::string_view textColour,
                        std::string_view title, const SvgBody& body) {
    // Both sizes are rounded to whole units and used again in the viewBox, so one drawing unit
    // stays one unit of the picture's size.
    const std::string w = format("%.0f", width);
    const std::string h = format("%.0f", height);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w + " " + h +
           "\" font-family=\"sans-serif\" fill=\"" + std::string(textColour) + "\">\n  <title>" +
           escapeXml(title) + "</title>\n" + body.body() + "</svg>\n";
}

}  // namespace ttt::cli
