/*
 * Maps a score to a step of the shade table and wraps text in the terminal codes of a shade.
 */
#include "explain/shading.h"

#include <cmath>

namespace ttt::explain {

const Shade& shadeOf(float score, float lowest, float highest) {
    // The negated test also catches a NaN bound, before the division.
    if (!(highest > lowest)) {
        return Shades.back();
    }
    const double at =
        (static_cast<double>(score) - lowest) / (static_cast<double>(highest) - lowest);
    // With bounds -2 and 2, a score of 1 gives 0.75 * 6 = 4.5, which lround takes up to step 5.
    const auto step = static_cast<std::size_t>(std::lround(at * (Shades.size() - 1)));
    return Shades[std::min(step, Shades.size() - 1)];
}

std::string shadedText(const Shade& shade, std::string_view text) {
    return "\x1b[" + std::string(shade.lightText ? "97" : "30") + ";48;5;" +
           std::to_string(shade.terminal) + "m" + std::string(text) + "\x1b[0m";
}

}  // namespace ttt::explain
