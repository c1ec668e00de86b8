#include "CacheEvict.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace varnoke {

#if defined(__x86_64__) || defined(__i386__)
namespace {

// The cache line of every x86-64 processor.
constexpr std::uintptr_t kLine = 64;

__attribute__((target("clflushopt"))) void FlushOptimised(const char* line, const char* end) {
    for (; line < end; line += kLine) {
        _mm_clflushopt(const_cast<char*>(line));
    }
    // clflushopt is ordered only by fences: let the flushes end before the
    // buffer is handed back.
    _mm_sfence();
}

void FlushPlain(const char* line, const char* end) {
    for (; line < end; line += kLine) {
        _mm_clflush(line);
    }
}

using Flush = void (*)(const char*, const char*);

Flush ChooseFlush() {
    // Debian's amd64 baseline has clflush (SSE2) but not clflushopt.
    __builtin_cpu_init();
    return __builtin_cpu_supports("clflushopt") ? FlushOptimised : FlushPlain;
}

} // namespace

void EvictFromCaches(const void* data, std::size_t size) noexcept {
    if (size == 0) {
        return;
    }
    static const Flush flush = ChooseFlush();
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    flush(reinterpret_cast<const char*>(start & ~(kLine - 1)),
          static_cast<const char*>(data) + size);
}

#else

void EvictFromCaches(const void*, std::size_t) noexcept {}

#endif

} // namespace varnoke
