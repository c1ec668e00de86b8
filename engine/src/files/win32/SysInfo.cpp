/*
 * Answers the engine's questions to Windows: path style, line end, usable processors, local date,
 * random bytes and aligned memory. Results keep the same conventions as on the POSIX side, such as
 * years counted from 1900. Memory from AllocateAligned must go back through FreeAligned, because
 * the C runtime's plain free does not accept it.
 */
#include "files/SysInfo.h"

#include <bit>
#include <cstdint>
#include <malloc.h>

#include <windows.h>

#include <bcrypt.h>

#include <varnoke/paths.h>

namespace varnoke {

PathStyle NativePathStyle() {
    return PathStyle::Windows;
}

namespace sys {

const char* const kTextLineEnd = "\r\n";

int UsableCpus() {
    // The process's affinity mask: GetActiveProcessorCount ignores it.
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
        return 1;
    }
    // One bit stands for one processor, so a mask of binary 1011 gives 3.
    const int cpus = std::popcount(static_cast<std::uint64_t>(process));
    return cpus > 0 ? cpus : 1;
}

bool LocalDate(int& year, int& month, int& day) {
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    // Matches tm_year, so 2024 becomes 124; wMonth already starts at 1.
    year = local.wYear - 1900;
    month = local.wMonth;
    day = local.wDay;
    return true;
}

void RandomBytes(unsigned char* data, std::size_t size) {
    // A null algorithm handle is accepted only together with BCRYPT_USE_SYSTEM_PREFERRED_RNG.
    if (BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, data, static_cast<ULONG>(size),
                                         BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
        return;
    }
    static unsigned counter = 0;
    const std::uint64_t seed = ::GetTickCount64() ^
                               (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 16) ^
                               ++counter;
    for (std::size_t i = 0; i < size; ++i) {
        data[i] = static_cast<unsigned char>(seed >> (5 * (i % 8)));
    }
}

void* AllocateAligned(std::size_t alignment, std::size_t size) {
    // The size comes first here, the reverse of std::aligned_alloc.
    return ::_aligned_malloc(size, alignment);
}

void FreeAligned(void* data) {
    ::_aligned_free(data);
}

} // namespace sys
} // namespace varnoke
