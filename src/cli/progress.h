#pragma once

#include <cstdint>
#include <ostream>

namespace ttt::cli {

// The progress of a long piece of work (a study's runs) as one line on a terminal, redrawn
// in place: runs done of all, a bar, the time elapsed and an estimate of the time left. It is drawn
// on `terminal`, at most ten times a second, and cleared at the end; with no terminal nothing is
// drawn.
class Progress {
public:
    Progress(std::uint32_t total, std::ostream* terminal) : total_(total), terminal_(terminal) {}
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `done` runs of all after `elapsedSeconds`, which only grow.
    void update(std::uint32_t done, double elapsedSeconds);
    // Removes the line; the terminal's cursor stands at the start of an empty line.
    void clear();

private:
    std::uint32_t total_;
    std::ostream* terminal_;
    bool drawn_ = false;
    double lastDrawn_ = 0.0;  // elapsed seconds when the line was drawn last
};

}  // namespace ttt::cli
