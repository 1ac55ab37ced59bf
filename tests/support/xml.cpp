#include "support/xml.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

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
    const auto entityAt = [&](std::size_t at) {
        for (const std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
            if (xml.substr(at, entity.size()) == entity) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string_view> open;
    int roots = 0;
    std::size_t at = 0;
    if (xml.starts_with("<?xml")) {
        at = xml.find("?>") + 2;
    }
    while (at < xml.size()) {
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
        while (end < xml.size() &&
               (std::isalnum(static_cast<unsigned char>(xml[end])) || xml[end] == '-')) {
            ++end;
        }
        const std::string_view name = xml.substr(nameStart, end - nameStart);
        if (name.empty()) {
            return "a tag without a name at " + std::to_string(at);
        }
        if (closing) {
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
        if (open.empty()) {
            ++roots;
        }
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
    return found == attributes.end() ? 0.0 : std::stod(found->second);
}

std::string XmlElement::attribute(std::string_view key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
}

std::vector<XmlElement> xmlElements(std::string_view xml) {
    std::vector<XmlElement> elements;
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at)) {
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
            element.attributes.emplace(xml.substr(end, equals - end),
                                       xml.substr(equals + 2, close - equals - 2));
            end = close + 1;
        }
        if (xml[end] == '>') {
            const std::size_t next = xml.find('<', end);
            element.text = xml.substr(end + 1, next - end - 1);
        }
        elements.push_back(std::move(element));
        at = end;
    }
    return elements;
}

}  // namespace ttt::support
