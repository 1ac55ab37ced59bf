/*
 * Formats a run count as a text bar with times and keeps it redrawn in one place on the terminal.
 * Progress::update decides whether a redraw is due, progressLine builds the text, and the raw
 * write to the descriptor sends it. The drawn_ flag links update with clear, so that only a line
 * that was drawn is erased.
 */
#include "lab/progress.h"

#include <unistd.h>

#include <cinttypes>

#include "lab/format.h"

namespace ttt::lab {

namespace {

constexpr int BarWidth = 30;

// Rounds to the nearest second before splitting, so 59.6 gives "1:00" and 3725 gives "1:02:05".
std::string duration(double seconds) {
    const auto whole = static_cast<long long>(seconds + 0.5);
    return whole >= 3600 ? format("%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60)
                         : format("%lld:%02lld", whole / 60, whole % 60);
}

// Writes all of `text` to standard error, as far as it goes.
void toStandardError(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data() + at, text.size() - at);
        // A failed write drops the rest silently: the progress line is no reason to stop the work.
        if (written <= 0) {
            return;
        }
        at += static_cast<std::size_t>(written);
    }
}

}  // namespace

std::string progressLine(std::uint32_t done, std::uint32_t total, double elapsedSeconds) {
    // Widened to 64 bits, since done * 30 overflows 32 bits from 143,165,577 runs on. 50 of 200
    // fills 7 places, rounded down; done must not exceed total, or the count of dots below turns
    // negative.
    const int filled = total == 0 ? 0 : static_cast<int>(std::uint64_t{done} * BarWidth / total);
    const std::string bar = std::string(filled, '#') + std::string(BarWidth - filled, '.');
    // Assumes the remaining runs take as long as those done: 50 of 200 in 10 seconds leaves 10 *
    // 150 / 50 = 30 seconds. Before the first run is done there is no rate to go by.
    const std::string left = done == 0 ? "--:--" : duration(elapsedSeconds * (total - done) / done);
    return format("%" PRIu32 " of %" PRIu32 " runs [%s] %s elapsed, %s left", done, total,
                  bar.c_str(), duration(elapsedSeconds).c_str(), left.c_str());
}

Progress::Progress(std::uint32_t total) : total_(total), shown_(::isatty(STDERR_FILENO) == 1) {}

Progress::~Progress() {
    clear();
}

void Progress::update(std::uint32_t done) {
    if (!shown_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    // The first line and the finished one are drawn whatever the time since the last.
    if (drawn_ && now - lastDrawn_ < std::chrono::milliseconds(100) && done < total_) {
        return;
    }
    lastDrawn_ = now;
    drawn_ = true;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // To the line's start, the line, and away with whatever a longer line left behind.
    std::string line = "\r";
    line += progressLine(done, total_, elapsed);
    line += "\x1b[K";
    toStandardError(line);
}

void Progress::clear() {
    // Makes a second call harmless, as when the destructor follows an explicit clear.
    if (drawn_) {
        toStandardError("\r\x1b[K");
        drawn_ = false;
    }
}

}  // namespace ttt::lab
