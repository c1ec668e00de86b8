/*
 * Opens, reads, writes and identifies files through Win32 handles, which callers carry as
 * NativeFile values. UTF-8 paths pass through LongPath before they reach the system, and an empty
 * result means the path could not be formed. Failures come back as an Error that ErrorOf maps from
 * the system's code, so that code has to be fetched before another call replaces it. Reads and
 * writes name their own offset and may move fewer bytes than asked, which leaves repeating them to
 * the caller.
 */
#include "files/SysFile.h"

#include <algorithm>

#include <windows.h>

#include "files/win32/WidePath.h"
#include "files/win32/WinError.h"

namespace varnoke::sys {
namespace {

HANDLE Handle(NativeFile file) {
    return reinterpret_cast<HANDLE>(file);
}

// Seconds and nanoseconds since 1970 of a time in 100 ns steps since 1601.
void SetModified(const FILETIME& time, TableIdentity& identity) {
    // The two halves form one 64-bit count. Past the 1970 mark, a remainder of 10000005 ticks
    // gives 1 second and 5 ticks, which is 500 nanoseconds.
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    constexpr std::uint64_t kTicksTo1970 = 116444736000000000ULL;
    const std::int64_t since1970 =
        static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(kTicksTo1970);
    identity.modifiedSeconds = since1970 / 10000000;
    identity.modifiedNanoseconds = (since1970 % 10000000) * 100;
}

Error Identify(HANDLE handle, TableIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        return LastError();
    }
    identity.device = info.dwVolumeSerialNumber;
    // Volume serial number and file index together tell one file from another whatever path led to
    // it; LineReader::Unchanged compares them to see whether a name still leads to the open file.
    identity.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    SetModified(info.ftLastWriteTime, identity);
    return Error::None;
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    // The offset is split into two 32-bit halves: 5 GiB (0x140000000) becomes Offset 0x40000000
    // and OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

// One call reads or writes at most this much.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

} // namespace

const std::size_t kWriteBufferBytes = std::size_t{1} << 20;

// Folds the system's codes into the few outcomes callers tell apart. KindAt takes NotFound to mean
// that a name is free, so a code added to the first group also frees names there.
Error ErrorOf(unsigned long error) {
    switch (error) {
    case ERROR_SUCCESS:
        return Error::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
        return Error::NotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return Error::Exists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Error::NoSpace;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return Error::Busy;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
    case ERROR_NOT_SAME_DEVICE:
        return Error::Unsupported;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return Error::Denied;
    default:
        return Error::Other;
    }
}

Error LastError() {
    return ErrorOf(::GetLastError());
}

Error OpenForReading(const std::string& path, NativeFile& file) {
    // Set first, so that a failed open leaves a value Close ignores.
    file = kNoFile;
    const std::wstring name = LongPath(path);
    if (name.empty()) {
        return Error::NotFound;
    }
    // Every share mode: a table open in another program (Excel keeps it
    // open, with write access) is read all the same.
    const HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Kept before the attribute query below, which can replace the last error. A folder cannot
        // be opened this way without FILE_FLAG_BACKUP_SEMANTICS, so the query tells a folder from
        // a real failure and reports NotRegular for it.
        const DWORD error = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return Error::NotRegular;
        }
        return ErrorOf(error);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    // Pipes, consoles and other devices can open successfully too, but they have no size or stable
    // offsets to read by.
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        ::CloseHandle(handle);
        return Error::NotRegular;
    }
    file = reinterpret_cast<NativeFile>(handle);
    return Error::None;
}

void Close(NativeFile file) {
    if (file != kNoFile) {
        ::CloseHandle(Handle(file));
    }
}

Error ReadAt(NativeFile file, char* into, std::size_t size, std::uint64_t offset,
             std::size_t& got) {
    got = 0;
    OVERLAPPED at = At(offset);
    DWORD read = 0;
    // The size is capped before the cast because the call takes a 32-bit count: a request for 5
    // GiB reads at most 1 GiB, and got tells the caller where to go on.
    if (!::ReadFile(Handle(file), into, static_cast<DWORD>(std::min(size, kMostAtOnce)), &read,
                    &at)) {
        const DWORD error = ::GetLastError();
        // With an explicit offset, reading at or past the end fails with ERROR_HANDLE_EOF. That is
        // reported as success with got at 0, which is how callers recognise the end.
        return error == ERROR_HANDLE_EOF ? Error::None : ErrorOf(error);
    }
    got = read;
    return Error::None;
}

Error WriteAt(NativeFile file, const char* data, std::size_t size, std::uint64_t offset,
              std::size_t& written) {
    written = 0;
    OVERLAPPED at = At(offset);
    DWORD done = 0;
    if (!::WriteFile(Handle(file), data, static_cast<DWORD>(std::min(size, kMostAtOnce)), &done,
                     &at)) {
        return LastError();
    }
    written = done;
    return Error::None;
}

Error Truncate(NativeFile file, std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    // The end is set to exactly this size, so a size beyond the present end makes the file longer.
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFileInformationByHandle(Handle(file), FileEndOfFileInfo, &end, sizeof end)
               ? Error::None
               : LastError();
}

Error SyncData(NativeFile file) {
    return ::FlushFileBuffers(Handle(file)) ? Error::None : LastError();
}

void StartWriteBack(NativeFile, std::uint64_t, std::size_t) {
    // The system's lazy writer starts on its own.
}

Error IdentityOf(NativeFile file, TableIdentity& identity) {
    return Identify(Handle(file), identity);
}

Error IdentityAt(const std::string& path, TableIdentity& identity) {
    const std::wstring name = LongPath(path);
    if (name.empty()) {
        return Error::NotFound;
    }
    // Asking only for attributes avoids needing read access to the contents, and
    // FILE_FLAG_BACKUP_SEMANTICS lets folders open as well. Without FILE_FLAG_OPEN_REPARSE_POINT a
    // symbolic link is followed, so the identity is that of its target.
    const HANDLE handle = ::CreateFileW(
        name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    // Identify has already turned its failure into an Error, so closing the handle cannot disturb
    // the result.
    const Error error = Identify(handle, identity);
    ::CloseHandle(handle);
    return error;
}

std::string StoredName(const std::string& path) {
    const std::wstring name = LongPath(path);
    const std::size_t leaf = path.find_last_of("/\\") + 1; // 0 where there is no folder
    // FindFirstFileW would take these as wildcards and could return the name of some other file.
    // The search starts at the leaf, so the '?' of a "\\?\" prefix does not count.
    if (name.empty() || path.find_first_of("*?", leaf) != std::string::npos) {
        return path;
    }
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return path;
    }
    ::FindClose(search);
    // Only the last part takes the spelling on disk; the folder stays as the caller wrote it. For
    // "C:/gis/WELLS.dbf" leaf is 7, and a file stored as "wells.dbf" gives "C:/gis/wells.dbf".
    return path.substr(0, leaf) + Narrow(found.cFileName);
}

NameKind KindAt(const std::string& path) {
    const std::wstring name = LongPath(path);
    if (name.empty()) {
        return NameKind::None;
    }
    // The attributes of a reparse point (a symbolic link, a junction) are
    // its own: it is never followed.
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Only a name that is not there is free; a file that cannot be
        // looked at (being deleted, say) has it still.
        return ErrorOf(::GetLastError()) == Error::NotFound ? NameKind::None : NameKind::Other;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? NameKind::Folder : NameKind::Other;
}

} // namespace varnoke::sys
