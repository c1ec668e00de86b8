// The signals that cancel a conversion of varnoke-convert.
#pragma once

#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>

namespace varnoke::cli {

// For as long as it lives: the signals that end a program from the terminal
// (SIGINT for Ctrl-C, SIGQUIT for Ctrl-Backslash, SIGHUP when it closes) or
// from outside (SIGTERM) set Flag(), which the run watches, so that it stops
// and removes what it has begun instead of leaving a broken set that blocks
// the next try. The two that a write can raise are ignored, so that
// such a write fails like any other: SIGPIPE (standard error is a closed
// pipe) and SIGXFSZ (an output file reaches the size limit, `ulimit -f`).
// One scope at a time.
class InterruptScope {
public:
    InterruptScope();
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

    // False until one of the cancelling signals has come.
    const std::atomic<bool>& Flag() const;

private:
    // The signals handled; the first kCancelling cancel, the rest are ignored.
    static constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};
    static constexpr std::size_t kCancelling = 4;
    std::array<struct sigaction, kSignals.size()> old_{};
};

} // namespace varnoke::cli
