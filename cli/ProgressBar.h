// A one-line progress bar on a terminal, redrawn at most ten times a second.
#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <string>

#include <varnoke/engine.h>

#include "Terminal.h"

namespace varnoke::cli {

// The bar's text for `progress`, `seconds` after the run began, e.g.
// "[################------------------------]  40%  1,204 points  9,870 points/s":
// the bar where `width` leaves room for it beside the counts, the share of
// the input read where its size is known, the points written, and the
// points a second once a tenth of a second has passed. At most `width`
// columns: nothing when `width` is 0 or less.
std::string FormatProgress(const ConversionProgress& progress, double seconds, int width);

class ProgressBar {
public:
    // Draws on `out`, which writes to the terminal at descriptor `terminal`
    // (asked for its width on every redraw). Where the terminal takes no
    // control sequences, each redraw covers what the one before left with
    // blanks.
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
    LineControl lineControl_;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
    bool everDrawn_ = false;
    bool showing_ = false;
    std::size_t drawn_ = 0; // the longest text drawn since the line was last cleared
};

} // namespace varnoke::cli
