/*
 * Reads a whole disk file into memory, up to a byte limit, and reports file errors as a status.
 * The path is put into its long form and ruled out as a folder by its attributes; kind and size
 * are then checked on the open handle before the read loop. Content comes back only with the
 * status Read, the system's message only with Failed.
 */
#include "BoundedRead.h"

#include <algorithm>
#include <string>

#include <windows.h>

#include "Utf16.h"

namespace varnoke::cli {
namespace {

// Closes a handle when it goes out of scope.
struct FileHandle {
    HANDLE handle;
    ~FileHandle() { ::CloseHandle(handle); }
};

// The system's words for `code`, without the line end it puts after them.
std::string SystemMessage(DWORD code) {
    wchar_t* text = nullptr;
    // The call allocates the buffer and stores its address in `text`, hence the cast; LocalFree
    // releases it. Inserts such as %1 stay as they are, since no arguments are passed for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) {
        return "error " + std::to_string(code);
    }
    std::wstring message(text, length);
    ::LocalFree(text);
    while (!message.empty() &&
           (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
        message.pop_back();
    }
    return Utf8Of(message);
}

BoundedRead Refused(BoundedReadStatus status) {
    return {status, {}, {}};
}

BoundedRead FailedWith(DWORD code) {
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        return Refused(BoundedReadStatus::Missing);
    }
    return {BoundedReadStatus::Failed, {}, SystemMessage(code)};
}

// `path` in the "\\?\" form, so that a path longer than MAX_PATH opens.
std::wstring LongForm(const std::string& path) {
    const std::wstring wide = Utf16Of(path);
    // The path is made absolute first because Windows does not resolve relative parts behind the
    // prefix. This size counts the ending null, the second call's result does not: 9, then 8 for
    // "C:\a.txt".
    const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0) {
        return wide;
    }
    std::wstring full(size, L'\0');
    full.resize(::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr));
    if (full.starts_with(LR"(\\?\)") || full.starts_with(LR"(\\.\)")) {
        return full;
    }
    // A network path loses its two leading backslashes: "\\srv\data\a" becomes
    // "\\?\UNC\srv\data\a".
    if (full.starts_with(LR"(\\)")) {
        return LR"(\\?\UNC\)" + full.substr(2);
    }
    return LR"(\\?\)" + full;
}

} // namespace

BoundedRead ReadBoundedFile(const std::string& path, std::size_t limit) {
    const std::wstring name = LongForm(path);
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    // Asked before the open, which would fail on a folder with an error that does not tell it
    // apart. When the attributes cannot be had, the open goes ahead and gives the reason.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return Refused(BoundedReadStatus::Folder);
    }
    // Every share mode: a program that writes the file keeps it open.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FailedWith(::GetLastError());
    }
    const FileHandle closer{handle};
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        return Refused(BoundedReadStatus::NotRegular);
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) {
        return FailedWith(::GetLastError());
    }
    if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        return Refused(BoundedReadStatus::TooLarge);
    }
    // The extra byte shows a file that has grown past the limit.
    BoundedRead read{BoundedReadStatus::Read, std::string(limit + 1, '\0'), {}};
    std::size_t got = 0;
    while (got < read.content.size()) {
        DWORD n = 0;
        // ReadFile counts in a DWORD, so a larger remainder is read in pieces of at most 1 MiB.
        const auto chunk =
            static_cast<DWORD>(std::min<std::size_t>(read.content.size() - got, 1 << 20));
        if (!::ReadFile(handle, read.content.data() + got, chunk, &n, nullptr)) {
            return FailedWith(::GetLastError());
        }
        if (n == 0) {
            break;
        }
        got += n;
    }
    if (got > limit) { // it grew since its size was taken
        return Refused(BoundedReadStatus::TooLarge);
    }
    read.content.resize(got);
    return read;
}

} // namespace varnoke::cli
