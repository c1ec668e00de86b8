/*
 * Answers the calls of System.h through the Win32 API. Paths come in as UTF-8 with forward
 * slashes; Wide turns them into UTF-16 for the system, LongForm also lifts the length limit, and
 * Narrow brings a system path back. Calls with nothing behind them here return false, and
 * Unsupported finds the reason by the call's name. CpuLimit and TestCpus both work on the affinity
 * mask of the whole process.
 */
#include "System.h"

#include <bit>
#include <cstdlib>
#include <string_view>

#include <windows.h>

namespace varnoke::test {

namespace {

// UTF-16 never needs more units than UTF-8 has bytes, so the first size is always enough, and the
// string is then cut to the count returned: "é" is 2 bytes and becomes 1 unit. Empty text stays
// empty.
std::wstring Wide(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                              static_cast<int>(wide.size()))));
    return wide;
}

// The first call gets no buffer and only returns the number of bytes needed; the second fills a
// string of that size. The length is passed in, so no closing null is counted.
std::string Narrow(const std::wstring& wide) {
    std::string utf8(static_cast<std::size_t>(::WideCharToMultiByte(CP_UTF8, 0, wide.data(),
                                                                    static_cast<int>(wide.size()),
                                                                    nullptr, 0, nullptr, nullptr)),
                     '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                          static_cast<int>(utf8.size()), nullptr, nullptr);
    return utf8;
}

// The "\\?\" form of an absolute path, which no length limit applies to.
std::wstring LongForm(const std::string& path) {
    std::wstring wide = Wide(path);
    // Behind this prefix Windows no longer turns slashes round itself, so it is done here:
    // "C:/t/a" becomes "\\?\C:\t\a".
    for (wchar_t& c : wide) {
        c = c == L'/' ? L'\\' : c;
    }
    return L"\\\\?\\" + wide;
}

} // namespace

bool RunningAsRoot() {
    return false;
}

bool MakeFifo(const std::string&) {
    return false;
}

// The attributes asked for are those of the link itself, so a link whose target is missing still
// counts as made.
bool MakeSymlink(const std::string& target, const std::string& link) {
    // Windows says yes and makes nothing under Wine 8, whose call is a stub.
    return ::CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(),
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
           ::GetFileAttributesW(Wide(link).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeFolder(const std::string& path) {
    return ::CreateDirectoryW(LongForm(path).c_str(), nullptr) != 0;
}

int FoldersPastPathLimit() {
    // Four names of 100 characters with their separators make 404, past the 260 of MAX_PATH.
    // MakeFolder and RenameOver take such paths because they use LongForm.
    return 4;
}

bool RenameOver(const std::string& from, const std::string& to) {
    return ::MoveFileExW(LongForm(from).c_str(), LongForm(to).c_str(), MOVEFILE_REPLACE_EXISTING) !=
           0;
}

bool CaseBlindNames() {
    return true;
}

bool SetMode(const std::string&, unsigned) {
    return false;
}

std::string MakeTempFolder(const std::string& prefix) {
    wchar_t base[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
    // When the buffer is too small the call returns the size it needs and no path, so a length
    // above MAX_PATH is a failure too.
    if (length == 0 || length > MAX_PATH) {
        return {};
    }
    std::string utf8 = Narrow(std::wstring(base, length));
    // The tests join paths with "/", so the folder's own path uses it throughout.
    for (char& c : utf8) {
        if (c == '\\') {
            c = '/';
        }
    }
    // The system's path ends in a separator, which is dropped because one is added below.
    if (!utf8.empty() && utf8.back() == '/') {
        utf8.pop_back();
    }
    static unsigned counter = 0;
    for (int tries = 0; tries < 100; ++tries) {
        // Process 4120 at tick 98765432 gives "varnoke-test-4120-65432-1" for the default prefix.
        // The counter lives as long as the process, so two folders made within one tick still
        // differ.
        const std::string name =
            utf8 + "/" + prefix + "-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(::GetTickCount64() % 100000) + "-" + std::to_string(++counter);
        if (::CreateDirectoryW(Wide(name).c_str(), nullptr)) {
            return name;
        }
        // Only a name already taken is worth another try; any other error would most likely come
        // back each time.
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            return {};
        }
    }
    return {};
}

int TestCpus() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
        return 1;
    }
    // Each set bit is one CPU: the mask 1101 in binary gives 3.
    return std::popcount(static_cast<std::uint64_t>(process));
}

CpuLimit::CpuLimit(int cpus) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
        return;
    }
    DWORD_PTR fewer = 0;
    int taken = 0;
    for (int cpu = 0; cpu < 64; ++cpu) {
        if ((process >> cpu) & 1) {
            saved_.push_back(cpu);
            // With the mask 1101 in binary and a limit of 2, `saved_` becomes 0, 2, 3 and `fewer`
            // becomes 0101.
            if (taken < cpus) {
                fewer |= DWORD_PTR{1} << cpu;
                ++taken;
            }
        }
    }
    applied_ = ::SetProcessAffinityMask(::GetCurrentProcess(), fewer) != 0;
}

CpuLimit::~CpuLimit() {
    if (applied_) {
        DWORD_PTR old = 0;
        for (const int cpu : saved_) {
            old |= DWORD_PTR{1} << cpu;
        }
        ::SetProcessAffinityMask(::GetCurrentProcess(), old);
    }
}

SmallDisk::SmallDisk(std::string folder) : folder_(std::move(folder)) {
    // `mounted_` stays false, so the destructor has nothing to undo.
    error_ = "Windows has no tmpfs to mount";
}

SmallDisk::~SmallDisk() = default;

std::tm LocalTime(std::time_t time) {
    std::tm local{};
    ::localtime_s(&local, &time);
    return local;
}

const char* TextLineEnd() {
    return "\r\n";
}

std::string Unsupported(const char* call) {
    // The view compares the text, not the pointer. `call` must not be null, since its length is
    // measured here.
    const std::string_view name = call;
    if (name == "MakeFifo") {
        return "Windows has no FIFOs in its file system";
    }
    if (name == "SetMode") {
        return "Windows has no permission bits that chmod sets";
    }
    if (name == "MakeSymlink") {
        return "no symbolic link could be made: Windows lets only an administrator or "
               "developer mode make one, and Wine 8's CreateSymbolicLinkW makes none";
    }
    if (name == "RenameOver") {
        return "Windows renames no file over one that a program has open, even shared for "
               "deleting: the name stays until the file is closed";
    }
    if (name == "SmallDisk") {
        return "Windows has no tmpfs to mount, so no small disk to fill";
    }
    return {};
}

} // namespace varnoke::test
