// A one-line progress bar on a terminal, redrawn at most ten times a second.
#pragma once

#include <chrono>
#include <iosfwd>

#include <varnoke/engine.h>

namespace varnoke::cli {

class ProgressBar {
public:
    // Draws on `out`, which writes to the terminal at descriptor `terminal`
    // (asked for its width on every redraw).
    ProgressBar(std::ostream& out, int terminal);
    ~ProgressBar() { Clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Shows the progress, unless the last redraw was less than 100 ms ago.
    void Update(const ConversionProgress& progress);
    // Removes the bar from the terminal, if it shows.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;

    std::ostream& out_;
    int terminal_;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
    bool everDrawn_ = false;
    bool showing_ = false;
};

} // namespace varnoke::cli
