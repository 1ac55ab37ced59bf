#include "cli/progress.h"

#include <algorithm>
#include <cinttypes>
#include <string>

#include "cli/format.h"

namespace ttt::cli {

namespace {

constexpr std::size_t MostBarWidth = 30;
constexpr double RedrawInterval = 0.1;

// "40 of 100 runs [############..................] 0:04 elapsed, 0:06 left": the bar takes
// what the line width leaves, up to its own width, and the line keeps the last column free
// so that a terminal never wraps it.
std::string progressLine(std::uint32_t done, std::uint32_t total, double elapsedSeconds) {
    const std::string left = done == 0 ? "--:--" : duration(elapsedSeconds * (total - done) / done);
    const std::string counts = format("%" PRIu32 " of %" PRIu32 " runs [", done, total);
    const std::string times = "] " + duration(elapsedSeconds) + " elapsed, " + left + " left";
    const std::size_t room = LineWidth - 1 - std::min(LineWidth - 1, counts.size() + times.size());
    const std::size_t width = std::min(MostBarWidth, room);
    const auto filled =
        static_cast<std::size_t>(total == 0 ? 0 : std::uint64_t{done} * width / total);
    return counts + std::string(filled, '#') + std::string(width - filled, '.') + times;
}

}  // namespace

void Progress::update(std::uint32_t done, double elapsedSeconds) {
    if (terminal_ == nullptr) {
        return;
    }
    if (drawn_ && elapsedSeconds - lastDrawn_ < RedrawInterval && done < total_) {
        return;
    }
    lastDrawn_ = elapsedSeconds;
    drawn_ = true;
    // To the line's start, the line, and away with whatever a longer line left behind.
    *terminal_ << "\r" << progressLine(done, total_, elapsedSeconds) << "\x1b[K" << std::flush;
}

void Progress::clear() {
    if (drawn_) {
        *terminal_ << "\r\x1b[K" << std::flush;
        drawn_ = false;
    }
}

}  // namespace ttt::cli
