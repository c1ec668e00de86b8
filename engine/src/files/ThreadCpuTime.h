// The processor time of the calling thread.
#pragma once

namespace varnoke {

// Seconds the calling thread has run on a processor, user and system time
// together; 0 where the system cannot tell.
double ThreadCpuSeconds() noexcept;

} // namespace varnoke
