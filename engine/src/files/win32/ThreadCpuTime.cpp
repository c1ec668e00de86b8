/*
 * Adds up the kernel and user time of the calling thread, in seconds, or gives 0 when the times
 * cannot be read.
 */
#include "files/ThreadCpuTime.h"

#include <windows.h>

namespace varnoke {

namespace {

// A FILETIME counts 100-nanosecond ticks.
double Seconds(const FILETIME& time) {
    // The high half counts steps of 2^32 ticks, about 429.5 seconds each.
    const ULONGLONG ticks =
        (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<double>(ticks) * 1e-7;
}

} // namespace

double ThreadCpuSeconds() noexcept {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) {
        return 0.0;
    }
    return Seconds(kernel) + Seconds(user);
}

} // namespace varnoke
