#include "files/SysFolder.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <windows.h>

#include "files/win32/WidePath.h"
#include "files/win32/WinError.h"

namespace varnoke::sys {
namespace {

HANDLE Handle(NativeFile file) {
    return reinterpret_cast<HANDLE>(file);
}

// Whether the file goes when its last handle closes.
bool MarkForDeletion(HANDLE file, bool deleted) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = deleted ? TRUE : FALSE;
    return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

bool SetHidden(HANDLE file, bool hidden) {
    FILE_BASIC_INFO basic{}; // times of 0 are left as they are
    // Archive, as a file newly made has it (backups look for it).
    basic.FileAttributes = FILE_ATTRIBUTE_ARCHIVE | (hidden ? FILE_ATTRIBUTE_HIDDEN : 0);
    return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != 0;
}

// Renames the open file to the full path `to`, through its handle.
DWORD RenameByHandle(HANDLE file, const std::wstring& to, bool replace) {
    const std::size_t nameBytes = to.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, to.data(), nameBytes);
    if (::SetFileInformationByHandle(file, FileRenameInfo, rename,
                                     static_cast<DWORD>(buffer.size()))) {
        return ERROR_SUCCESS;
    }
    return ::GetLastError();
}

// A replacing rename fails while another program (a GIS reader, a virus
// scanner) holds the old file: tried again this often, this far apart.
constexpr int kBusyTries = 20;
constexpr DWORD kBusyWaitMs = 50;

} // namespace

Folder::~Folder() {
    Unlock();
}

Error Folder::Open(const std::string& path) {
    const std::wstring name = LongPath(path);
    if (name.empty()) {
        return Error::NotFound;
    }
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return LastError();
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Error::NotFound;
    }
    path_ = Narrow(name);
    open_ = true;
    return Error::None;
}

Error Folder::MakeUnnamed(NativeFile& file) {
    file = kNoFile;
    return Error::Unsupported; // Windows has no files without a name
}

Error Folder::MakeTemporary(const std::string& leaf, NativeFile& file) {
    file = kNoFile;
    const std::wstring name = InFolder(Wide(path_), leaf);
    // Hidden, and marked for deletion from the start: a run the system ends
    // (TerminateProcess) leaves nothing. Others may read it, nobody write.
    const HANDLE handle = ::CreateFileW(
        name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
        nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    if (!MarkForDeletion(handle, true)) {
        const Error error = LastError();
        ::CloseHandle(handle);
        ::DeleteFileW(name.c_str());
        return error;
    }
    file = reinterpret_cast<NativeFile>(handle);
    return Error::None;
}

Error Folder::Link(NativeFile, const std::string&) {
    return Error::Unsupported;
}

Error Folder::Rename(NativeFile file, const std::string&, const std::string& to, bool replace,
                     bool) {
    const HANDLE handle = Handle(file);
    // Kept, and seen, from here on: the rename keeps the hidden attribute.
    if (!MarkForDeletion(handle, false)) {
        return LastError();
    }
    SetHidden(handle, false);
    const std::wstring target = InFolder(Wide(path_), to);
    DWORD error = RenameByHandle(handle, target, replace);
    for (int tries = 1; replace && tries < kBusyTries &&
                        (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION);
         ++tries) {
        ::Sleep(kBusyWaitMs);
        error = RenameByHandle(handle, target, replace);
    }
    if (error == ERROR_SUCCESS) {
        return Error::None;
    }
    // Back to a file that goes with its handle.
    SetHidden(handle, true);
    MarkForDeletion(handle, true);
    if (replace && (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)) {
        return Error::Busy; // another program holds the file of that name
    }
    return ErrorOf(error);
}

Error Folder::RemoveIfSame(NativeFile file, const std::string&) {
    // The file behind the handle is ours wherever its name is: it goes when
    // the handle closes.
    return MarkForDeletion(Handle(file), true) ? Error::None : LastError();
}

Error Folder::Remove(const std::string& leaf) {
    // A reparse point at the name is removed itself, never what it leads to.
    return ::DeleteFileW(InFolder(Wide(path_), leaf).c_str()) ? Error::None : LastError();
}

Error Folder::RenameName(const std::string& from, const std::string& to, bool hidden) {
    const std::wstring folder = Wide(path_);
    const std::wstring target = InFolder(folder, to);
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces; a reparse
    // point is moved itself.
    if (!::MoveFileExW(InFolder(folder, from).c_str(), target.c_str(), 0)) {
        const DWORD error = ::GetLastError();
        return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Error::Exists
                                                                           : ErrorOf(error);
    }
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        const DWORD marked = hidden ? attributes | FILE_ATTRIBUTE_HIDDEN
                                    : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
        // Marked also where the file shows hidden already: Wine shows a name
        // starting with '.' hidden without keeping the mark, which then goes
        // with the file only once it is set.
        if (marked != attributes || hidden) {
            ::SetFileAttributesW(target.c_str(), marked);
        }
    }
    return Error::None;
}

const bool Folder::kSyncsNames = false;

Error Folder::SyncNames() {
    // No call writes a folder's entries through (see kSyncsNames).
    return Error::None;
}

Error Folder::Lock() {
    if (lock_ != kNoFile) {
        return Error::None;
    }
    // A mutex named after the folder's identity (its volume and index), the
    // same whatever path names the folder.
    const HANDLE folder =
        ::CreateFileW(Wide(path_).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL known = ::GetFileInformationByHandle(folder, &info);
    const DWORD infoError = ::GetLastError();
    ::CloseHandle(folder);
    if (!known) {
        return ErrorOf(infoError);
    }
    wchar_t name[64];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\varnoke-folder-%08lx-%08lx%08lx",
                  static_cast<unsigned long>(info.dwVolumeSerialNumber),
                  static_cast<unsigned long>(info.nFileIndexHigh),
                  static_cast<unsigned long>(info.nFileIndexLow));
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) {
        return LastError();
    }
    const DWORD waited = ::WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        const Error error = LastError();
        ::CloseHandle(mutex);
        return error;
    }
    lock_ = reinterpret_cast<NativeFile>(mutex);
    return Error::None;
}

void Folder::Unlock() {
    if (lock_ != kNoFile) {
        const HANDLE mutex = Handle(lock_);
        ::ReleaseMutex(mutex);
        ::CloseHandle(mutex);
        lock_ = kNoFile;
    }
}

void Folder::Discard(NativeFile file, const std::string&) {
    // A file not yet named is marked for deletion: closing it removes it.
    Close(file);
}

} // namespace varnoke::sys
