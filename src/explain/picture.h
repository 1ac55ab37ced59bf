#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "explain/games_now.h"
#include "explain/shading.h"
#include "explain/timeline.h"

namespace ttt::explain {

// The games that the learner of `second` after `blocks` test blocks would play now, as a
// self-contained SVG: each position that it faces as a small board, every empty cell shaded
// by its score on `scale` (blue for the lowest to orange for the highest) and marked with
// its score and its outcome, the cell taken outlined, the margin over the runner-up under
// the board, and a legend of the scale. Shaded cells have the class "score", outlines
// "taken".
std::string gamesSvg(std::uint32_t second, std::int32_t blocks, const std::vector<GameNow>& games,
                     ScoreScale scale = ScoreScale::OwnBoard);

// The rows of a timeline as a self-contained SVG: above, the running score and the share of
// games that a random opponent wins, in percent; below, the missed wins and the thrown
// draws; the blocks from which the answers stay marked by upright lines, each named by a
// label beside it, inside the picture and clear of the other line.
std::string timelineSvg(std::uint32_t second, const std::vector<TimelineRow>& rows);

}  // namespace ttt::explain
