#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ttt::support {

// Whether `xml` is well-formed as far as a picture needs: one root element, every element
// closed in order, attribute values quoted, and no bare '<' or '&' in text or values.
// Returns what is wrong, or an empty string.
std::string xmlProblem(std::string_view xml);

// An element of a well-formed picture: its name, its attributes, and the text that stands
// directly inside it, entities left as they are.
struct XmlElement {
    std::string name;
    std::map<std::string, std::string, std::less<>> attributes;
    std::string text;

    // The attribute `key` as a number; 0 when it is missing.
    double number(std::string_view key) const;
    // The attribute `key`; empty when it is missing.
    std::string attribute(std::string_view key) const;
};

// Every element of `xml`, which xmlProblem() finds well-formed, in document order.
std::vector<XmlElement> xmlElements(std::string_view xml);

// A box in a picture's units.
struct Box {
    double left = 0, right = 0, top = 0, bottom = 0;
    // Whether `inner` lies within this box, to a hundredth.
    bool holds(const Box& inner) const;
    bool meets(const Box& other) const;
};

// Where a <text> element's words stand: as wide as the pictures' type sets them
// (cli::svgTextWidth) from its x by its anchor, from eight tenths of its size above its
// baseline y, a capital's height and more, to a quarter of it below.
Box textBox(const XmlElement& text);

// The picture's own box, from its root's width and height.
Box pictureBox(const std::vector<XmlElement>& elements);

// Whether `text` is turned (an upright axis label), which textBox does not place.
bool turned(const XmlElement& text);

// The boxes of a picture's texts that are not turned, each with its words.
std::vector<std::pair<Box, std::string>> textBoxes(const std::vector<XmlElement>& elements);

// What is wrong with where a picture's texts stand: one outside the picture, or two that
// meet, named; or an empty string.
std::string textLayoutProblem(const std::vector<XmlElement>& elements);

}  // namespace ttt::support
