#include "CacheEvict.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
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

// True when the processor has clflushopt: CPUID leaf 7, EBX bit 23 (the
// compilers' __builtin_cpu_supports does not know the name in every version).
bool HasClflushopt() {
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1u << 23)) != 0;
}

Flush ChooseFlush() {
    // Debian's amd64 baseline has clflush (SSE2) but not clflushopt.
    return HasClflushopt() ? FlushOptimised : FlushPlain;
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
