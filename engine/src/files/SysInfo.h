// What the engine asks of the system besides files: the CPUs it may use,
// today's date, random bytes, buffers aligned for the disk, and how a line
// of a text file ends.
#pragma once

#include <cstddef>

namespace varnoke::sys {

// The CPUs this process (on Linux: this thread, and the threads it starts)
// may run on; at least 1.
int UsableCpus();

// Today's local date: the year since 1900, the month 1-12, the day 1-31.
// False when the system cannot tell.
bool LocalDate(int& year, int& month, int& day);

// Fills `data` with `size` bytes that no other call gives again soon: from
// the system's random source, else from the time, the process and a count.
void RandomBytes(unsigned char* data, std::size_t size);

// `size` bytes aligned to `alignment` (a power of two that divides `size`),
// freed with FreeAligned; null when there is no memory.
void* AllocateAligned(std::size_t alignment, std::size_t size);
void FreeAligned(void* data);

// The end of a line in a text file of this system: "\n", or "\r\n" on
// Windows.
extern const char* const kTextLineEnd;

} // namespace varnoke::sys
