# Writes OUTPUT, a C++ file that holds the page's files (FILES, a list of name=path pairs,
# the page itself first) as arrays of bytes, for pageFiles() in web/page.h. Run at build time
# with cmake -P, so that an edit of the page rebuilds the program.
string(REPLACE "|" ";" FILES "${FILES}")
set(entries "")
set(arrays "")
set(index 0)
foreach(pair IN LISTS FILES)
    string(REPLACE "=" ";" parts "${pair}")
    list(GET parts 0 name)
    list(GET parts 1 path)
    file(READ "${path}" bytes HEX)
    string(LENGTH "${bytes}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
    if(name MATCHES "\\.html$")
        set(type "text/html; charset=utf-8")
    elseif(name MATCHES "\\.css$")
        set(type "text/css; charset=utf-8")
    elseif(name MATCHES "\\.js$")
        set(type "text/javascript; charset=utf-8")
    else()
        set(type "application/octet-stream")
    endif()
    string(APPEND arrays "const unsigned char File${index}[] = {${bytes}};\n")
    string(APPEND entries
        "    {\"/${name}\", \"${type}\", {reinterpret_cast<const char*>(File${index}), ${size}}},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new" "// Made by cmake/embed_page.cmake from src/web/page/: do not edit.
#include \"web/page.h\"

#include <array>

namespace ttt::web {
namespace {
${arrays}
const std::array<PageFile, ${index}> Files{{
${entries}}};
}  // namespace

std::span<const PageFile> pageFiles() { return Files; }

}  // namespace ttt::web
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
