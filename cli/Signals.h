// The requests to stop that cancel a conversion of varnoke-convert.
#pragma once

#include <atomic>

namespace varnoke::cli {

// For as long as it lives, the requests that end a program from its
// terminal or from outside set Flag(), which the run watches, so that it
// stops and removes what it has begun instead of leaving a broken set that
// blocks the next try.
//
// On POSIX systems these are the signals SIGINT (Ctrl-C), SIGQUIT
// (Ctrl-Backslash), SIGHUP (the terminal closed) and SIGTERM. The two that a
// write can raise are ignored, so that such a write fails like any other:
// SIGPIPE (standard error is a closed pipe) and SIGXFSZ (an output file
// reaches the size limit, `ulimit -f`).
//
// On Windows these are the console's Ctrl-C and Ctrl-Break, and its closing
// (or the user's logging off, or the system's shutting down): Windows ends
// the process as soon as the handler of a closing returns, so that handler
// waits, as long as Windows lets it, until the scope ends, that is until the
// run has withdrawn its files and written its log.
//
// One scope at a time.
class InterruptScope {
public:
    InterruptScope();
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

    // False until one of the cancelling requests has come.
    const std::atomic<bool>& Flag() const;
};

} // namespace varnoke::cli
