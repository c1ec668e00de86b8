/*
 * Answers the engine's questions to Linux: path style, line end, usable processors, local date,
 * random bytes and aligned memory. The functions work alone, except that memory from
 * AllocateAligned goes back through FreeAligned. When its system call fails, UsableCpus settles
 * for 1, RandomBytes derives bytes from a seed, and LocalDate returns false with its outputs
 * untouched.
 */
#include "files/SysInfo.h"

#include <cstdlib>
#include <ctime>
#include <sched.h>
#include <sys/random.h>
#include <unistd.h>

#include <varnoke/paths.h>

namespace varnoke {

PathStyle NativePathStyle() {
    return PathStyle::Posix;
}

namespace sys {

const char* const kTextLineEnd = "\n";

int UsableCpus() {
    // The CPUs this thread may run on (which its threads inherit), not the
    // machine's.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) {
        return 1;
    }
    const int cpus = CPU_COUNT(&set);
    return cpus > 0 ? cpus : 1;
}

bool LocalDate(int& year, int& month, int& day) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) {
        return false;
    }
    // Years count from 1900, so 2024 is given as 124; tm_mon starts at 0, so January becomes 1.
    year = local.tm_year;
    month = local.tm_mon + 1;
    day = local.tm_mday;
    return true;
}

void RandomBytes(unsigned char* data, std::size_t size) {
    // GRND_NONBLOCK fails rather than waits while the kernel's pool is not ready.
    if (::getrandom(data, size, GRND_NONBLOCK) == static_cast<ssize_t>(size)) {
        return;
    }
    static unsigned counter = 0;
    const auto seed = static_cast<unsigned long>(std::time(nullptr)) ^
                      (static_cast<unsigned long>(::getpid()) << 16) ^ ++counter;
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<unsigned char>(seed >> (5 * (i % 8)));
    }
}

void* AllocateAligned(std::size_t alignment, std::size_t size) {
    return std::aligned_alloc(alignment, size);
}

void FreeAligned(void* data) {
    std::free(data);
}

} // namespace sys
} // namespace varnoke
