// Dropping a buffer from the processor caches.
//
// The I/O thread reads each buffer it writes, which leaves the buffer's
// cache lines in its own core's cache; the thread that fills the buffer
// next would have to take every line back from there. Evicting the lines
// once they are written sends them to memory instead.
#pragma once

#include <cstddef>

namespace varnoke {

// Writes back and drops the cache lines of [data, data + size) from every
// cache (clflushopt where the processor has it, else clflush). Does
// nothing on processors without such an instruction.
void EvictFromCaches(const void* data, std::size_t size) noexcept;

} // namespace varnoke
