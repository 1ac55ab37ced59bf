#pragma once

#include <map>
#include <string>
#include <string_view>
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

}  // namespace ttt::support
