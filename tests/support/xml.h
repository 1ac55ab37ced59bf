#pragma once

#include <string>
#include <string_view>

namespace ttt::support {

// Whether `xml` is well-formed as far as a picture needs: one root element, every element
// closed in order, attribute values quoted, and no bare '<' or '&' in text or values.
// Returns what is wrong, or an empty string.
std::string xmlProblem(std::string_view xml);

}  // namespace ttt::support
