#pragma once

#include <span>
#include <string_view>

namespace ttt::web {

// A file of the page, built into the program: its address, its media type and its bytes.
struct PageFile {
    std::string_view path;
    std::string_view type;
    std::string_view body;
};

// The page's files, the page itself first.
std::span<const PageFile> pageFiles();

}  // namespace ttt::web
