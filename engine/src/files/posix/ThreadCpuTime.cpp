/*
 * Reads the processor time the calling thread has used, in seconds, or 0 on failure.
 */
#include "files/ThreadCpuTime.h"

#include <time.h>

namespace varnoke {

double ThreadCpuSeconds() noexcept {
    timespec now{};
    if (::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0) {
        return 0.0;
    }
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace varnoke
