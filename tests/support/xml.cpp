/*
 * Checks and measures the SVG pictures that tests look at, with a small hand-written scanner.
 * xmlProblem() judges the markup and has to come first, since xmlElements() walks the same syntax
 * without checking it. The elements it returns, in document order, feed the layout half:
 * pictureBox() takes the first one as the root, textBox() turns a text's attributes into a
 * rectangle, and textLayoutProblem() holds those rectangles against the picture and against each
 * other. Both problem finders stop at the first problem they meet and describe that one.
 */
#include "support/xml.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "cli/svg.h"

namespace ttt::support {

namespace {

// A problem about the element `name`.
std::string problemWith(std::string_view name, const char* what) {
    std::string problem(name);
    problem += ": ";
    problem += what;
    return problem;
}

}  // namespace

std::string xmlProblem(std::string_view xml) {
    // Knows XML's five predefined entities and no others, so a numeric reference such as &#39; is
    // reported as a bare &.
    const auto entityAt = [&](std::size_t at) {
        for (const std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            if (xml.substr(at, entity.size()) == entity) {
                return true;
            }
        }
        return false;
    };
    // The names of the elements still open, outermost first, as views into `xml`.
    std::vector<std::string_view> open;
    int roots = 0;
    std::size_t at = 0;
    if (xml.starts_with("<?xml")) {
        at = xml.find("?>") + 2;
    }
    while (at < xml.size()) {
        // Text between tags passes one character at a time: an entity's & is let through here and
        // its remaining letters then pass as plain text.
        if (xml[at] == '&' && !entityAt(at)) {
            return "a bare & at " + std::to_string(at);
        }
        if (xml[at] != '<') {
            ++at;
            continue;
        }
        const bool closing = xml.substr(at, 2) == "</";
        std::size_t end = at + (closing ? 2 : 1);
        const std::size_t nameStart = end;
        // A name is made of letters, digits and hyphens, so a comment or a DOCTYPE, whose < is
        // followed by !, ends up with an empty name and is reported.
        while (end < xml.size() &&
               (std::isalnum(static_cast<unsigned char>(xml[end])) || xml[end] == '-')) {
            ++end;
        }
        const std::string_view name = xml.substr(nameStart, end - nameStart);
        if (name.empty()) {
            return "a tag without a name at " + std::to_string(at);
        }
        if (closing) {
            // A closing tag has to name the innermost open element: in <g><text></g> the g meets
            // text at the back of `open` and is reported.
            if (open.empty() || open.back() != name || xml[end] != '>') {
                return problemWith(name, "closes no element that is open");
            }
            open.pop_back();
            at = end + 1;
            continue;
        }
        // Attributes: name="value", until > or />.
        for (;;) {
            while (xml[end] == ' ' || xml[end] == '\n') {
                ++end;
            }
            if (xml.substr(end, 2) == "/>" || xml[end] == '>') {
                break;
            }
            const std::size_t equals = xml.find('=', end);
            // Double quotes alone count here; a value in single quotes is reported as one without
            // quotes.
            if (equals == std::string_view::npos || xml[equals + 1] != '"') {
                return problemWith(name, "an attribute without quotes");
            }
            const std::size_t close = xml.find('"', equals + 2);
            for (std::size_t c = equals + 2; c < close; ++c) {
                if (xml[c] == '<' || (xml[c] == '&' && !entityAt(c))) {
                    return problemWith(name, "a bare < or & in an attribute");
                }
            }
            end = close + 1;
        }
        // A start tag met while nothing is open is a root. The count is judged at the end, so an
        // empty text, with 0 roots, and two elements side by side, with 2, get the same message.
        if (open.empty()) {
            ++roots;
        }
        // Only > leaves the element open for a closing tag to come; /> is two characters long and
        // opens nothing.
        if (xml[end] == '>') {
            open.push_back(name);
            at = end + 1;
        } else {
            at = end + 2;
        }
    }
    if (!open.empty()) {
        return problemWith(open.back(), "is never closed");
    }
    return roots == 1 ? "" : "not one root element";
}

double XmlElement::number(std::string_view key) const {
    const auto found = attributes.find(key);
    // std::stod reads the number at the start and ignores what follows, so "12px" gives 12; a
    // value that starts with no number makes it throw.
    return found == attributes.end() ? 0.0 : std::stod(found->second);
}

std::string XmlElement::attribute(std::string_view key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
}

std::vector<XmlElement> xmlElements(std::string_view xml) {
    std::vector<XmlElement> elements;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at)) {
        // Stepping past the < before anything else keeps a skipped closing tag or declaration from
        // being found again by the next search.
        ++at;
        if (at < xml.size() && (xml[at] == '/' || xml[at] == '?' || xml[at] == '!')) {
            continue;
        }
        XmlElement element;
        std::size_t end = at;
        while (end < xml.size() && xml[end] != ' ' && xml[end] != '\n' && xml[end] != '>' &&
               xml[end] != '/') {
            ++end;
        }
        element.name = xml.substr(at, end - at);
        for (;;) {
            while (xml[end] == ' ' || xml[end] == '\n') {
                ++end;
            }
            if (xml[end] == '>' || xml[end] == '/') {
                break;
            }
            const std::size_t equals = xml.find('=', end);
            const std::size_t close = xml.find('"', equals + 2);
            // With x="5" starting at 10, `equals` is 11 and `close` 14: the key is the one
            // character at 10 and the value the one at 13. If a name is repeated, emplace keeps
            // its first value.
            element.attributes.emplace(xml.substr(end, equals - end),
                                       xml.substr(equals + 2, close - equals - 2));
            end = close + 1;
        }
        // The text ends at the next <, so words after a child element are not part of it; a
        // self-closing element keeps an empty text.
        if (xml[end] == '>') {
            const std::size_t next = xml.find('<', end);
            element.text = xml.substr(end + 1, next - end - 1);
        }
        elements.push_back(std::move(element));
        at = end;
    }
    return elements;
}

bool Box::holds(const Box& inner) const {
    // Applies to each side by itself: within a right edge of 100, an inner edge at 100.009 passes
    // and one at 100.02 does not.
    constexpr double Slack = 0.01;
    return inner.left >= left - Slack && inner.right <= right + Slack && inner.top >= top - Slack &&
           inner.bottom <= bottom + Slack;
}

bool Box::meets(const Box& other) const {
    // The comparisons are strict, so boxes that merely share an edge do not meet: one may end at
    // 50 where the next begins.
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
}

Box textBox(const XmlElement& text) {
    // The words as they read, each entity one character.
    std::string words;
    for (std::size_t at = 0; at < text.text.size(); ++at) {
        words += text.text[at];
        // The & is already in `words`; jumping to the semicolon lets the loop step past the rest,
        // so A&amp;B is measured as the three characters A&B. Any other entity is measured as an &
        // too.
        if (text.text[at] == '&') {
            at = text.text.find(';', at);
        }
    }
    const double size = text.number("font-size");
    const double width = cli::svgTextWidth(words, size, text.attribute("font-weight") == "bold");
    const std::string anchor = text.attribute("text-anchor");
    const double x = text.number("x");
    // With x = 100 and a width of 40, middle gives 80 to 120, end gives 60 to 100, and any other
    // anchor, or none, 100 to 140.
    const double left = anchor == "middle" ? x - width / 2 : anchor == "end" ? x - width : x;
    const double y = text.number("y");
    // At size 20 and baseline 100 the box reaches from 84 to 105.
    return {.left = left, .right = left + width, .top = y - 0.8 * size, .bottom = y + size / 4};
}

Box pictureBox(const std::vector<XmlElement>& elements) {
    // Needs at least one element, since front() of an empty vector is undefined.
    return {.left = 0,
            .right = elements.front().number("width"),
            .top = 0,
            .bottom = elements.front().number("height")};
}

bool turned(const XmlElement& text) {
    return text.attribute("transform").find("rotate") != std::string::npos;
}

std::vector<std::pair<Box, std::string>> textBoxes(const std::vector<XmlElement>& elements) {
    std::vector<std::pair<Box, std::string>> boxes;
    for (const XmlElement& element : elements) {
        if (element.name == "text" && !turned(element)) {
            boxes.emplace_back(textBox(element), element.text);
        }
    }
    return boxes;
}

std::string textLayoutProblem(const std::vector<XmlElement>& elements) {
    const Box picture = pictureBox(elements);
    const std::vector<std::pair<Box, std::string>> boxes = textBoxes(elements);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!picture.holds(boxes[i].first)) {
            return "'" + boxes[i].second + "' stands outside the picture";
        }
        // Starting after i compares each pair once, which is enough because meets() gives the same
        // answer both ways round.
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            if (boxes[i].first.meets(boxes[j].first)) {
                return "'" + boxes[i].second + "' meets '" + boxes[j].second + "'";
            }
        }
    }
    return "";
}

}  // namespace ttt::support
