#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace ttt::lab {

// The study's progress as one line on a terminal, redrawn in place: runs done of all, a
// bar, the time elapsed and an estimate of the time left.
std::string progressLine(std::uint32_t done, std::uint32_t total, double elapsedSeconds);

// Draws the progress line on standard error while it is a terminal, at most ten times a
// second, and clears it at the end. Draws nothing when standard error is not a terminal.
class Progress {
public:
    explicit Progress(std::uint32_t total);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(std::uint32_t done);
    // Removes the line; the terminal's cursor stands at the start of an empty line.
    void clear();

private:
    using Clock = std::chrono::steady_clock;
    std::uint32_t total_;
    bool shown_;
    bool drawn_ = false;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDrawn_{};
};

}  // namespace ttt::lab
