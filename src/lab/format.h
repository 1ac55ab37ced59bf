#pragma once

#include <cstdio>
#include <string>

namespace ttt::lab {

// printf into a std::string: the lab's fixed-width columns, numbers and times.
template <typename... Values>
std::string format(const char* pattern, Values... values) {
    const int size = std::snprintf(nullptr, 0, pattern, values...);
    std::string text(static_cast<std::size_t>(size), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, values...);
    return text;
}

}  // namespace ttt::lab
