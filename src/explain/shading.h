#pragma once

#include <array>
#include <span>
#include <string>

namespace ttt::explain {

// The shade of a score among the scores of one board, on a scale that readers with any
// common colour blindness can follow: from blue for the board's lowest score through grey
// to orange for its highest. Each step has its colour for a picture, its colour among a
// terminal's 256, and a text colour that stands out on it.
struct Shade {
    const char* fill;  // "#08519c"
    int terminal;      // 25
    bool lightText;    // white text on it, else black
};

inline constexpr std::array<Shade, 7> Shades{{
    {"#08519c", 25, true},
    {"#3182bd", 32, true},
    {"#9ecae1", 110, false},
    {"#eeeeee", 255, false},
    {"#fdd0a2", 223, false},
    {"#fd8d3c", 215, false},
    {"#c44e00", 166, true},
}};

// The shade of `score` between the board's `lowest` and `highest`: the lowest step for the
// lowest, the highest for the highest, and the highest for a board whose scores are all the
// same.
const Shade& shadeOf(float score, float lowest, float highest);

// The scale that a picture shades its boards on: each board its own, from its lowest score
// to its highest, or one for all, the whole range of a score, so that boards compare.
enum class ScoreScale { OwnBoard, Fixed };
inline constexpr float LowestScore = -2.0f;
inline constexpr float HighestScore = 2.0f;

// `text` shaded for a terminal by `shade`, the terminal's colours restored after it.
std::string shadedText(const Shade& shade, std::string_view text);

}  // namespace ttt::explain
