#include "files/SysFolder.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/posix/ErrnoError.h"

namespace varnoke::sys {
namespace {

int Fd(NativeFile file) {
    return static_cast<int>(file);
}

Error Result(bool done) {
    return done ? Error::None : LastError();
}

} // namespace

Folder::~Folder() {
    Unlock();
    Close(handle_);
}

Error Folder::Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return LastError();
    }
    handle_ = fd;
    path_ = path;
    open_ = true;
    return Error::None;
}

Error Folder::MakeUnnamed(NativeFile& file) {
    file = kNoFile;
    // An unnamed file is named through its /proc entry; without /proc it
    // could never be named.
    if (::access("/proc/self/fd", X_OK) != 0) {
        return Error::Unsupported;
    }
    const int fd = ::openat(Fd(handle_), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) {
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? Error::Unsupported
                                                                         : LastError();
    }
    file = fd;
    return Error::None;
}

Error Folder::MakeTemporary(const std::string& leaf, NativeFile& file) {
    const int fd = ::openat(Fd(handle_), leaf.c_str(),
                            O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
    file = fd >= 0 ? fd : kNoFile;
    return Result(fd >= 0);
}

Error Folder::Link(NativeFile file, const std::string& leaf) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", Fd(file));
    return Result(::linkat(AT_FDCWD, path, Fd(handle_), leaf.c_str(), AT_SYMLINK_FOLLOW) == 0);
}

Error Folder::Rename(NativeFile, const std::string& from, const std::string& to, bool replace,
                     bool hardLinks) {
    const int folder = Fd(handle_);
    if (replace) {
        return Result(::renameat(folder, from.c_str(), folder, to.c_str()) == 0);
    }
    if (hardLinks && ::linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
        ::unlinkat(folder, from.c_str(), 0);
        return Error::None;
    }
    if (hardLinks && errno != EPERM && errno != EOPNOTSUPP) {
        return LastError();
    }
    // No hard links here: rename, still without replacing.
    return RenameName(from, to, false);
}

Error Folder::RemoveIfSame(NativeFile file, const std::string& leaf) {
    struct stat ours {};
    struct stat named {};
    if (::fstat(Fd(file), &ours) != 0 ||
        ::fstatat(Fd(handle_), leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastError();
    }
    if (named.st_dev != ours.st_dev || named.st_ino != ours.st_ino) {
        return Error::NotFound;
    }
    return Result(::unlinkat(Fd(handle_), leaf.c_str(), 0) == 0);
}

Error Folder::Remove(const std::string& leaf) {
    return Result(::unlinkat(Fd(handle_), leaf.c_str(), 0) == 0);
}

Error Folder::RenameName(const std::string& from, const std::string& to, bool) {
    const int folder = Fd(handle_);
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) {
        return Error::None;
    }
    if (errno != EINVAL) {
        return LastError();
    }
    // No rename that refuses to replace here: take the name only where it
    // is free.
    struct stat info {};
    if (::fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        return Error::Exists;
    }
    return Result(::renameat(folder, from.c_str(), folder, to.c_str()) == 0);
}

const bool Folder::kSyncsNames = true;

Error Folder::SyncNames() {
    // fsync needs a descriptor opened for reading; the folder's own is a
    // path only.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return LastError();
    }
    int result = 0;
    while ((result = ::fsync(fd)) != 0 && errno == EINTR) {
    }
    // EINVAL: a file system that cannot sync a folder (some network and
    // FUSE ones); it keeps its names its own way, and nothing here can wait
    // for them.
    const Error error = result == 0 || errno == EINVAL ? Error::None : LastError();
    ::close(fd);
    return error;
}

Error Folder::Lock() {
    if (lock_ != kNoFile) {
        return Error::None;
    }
    // A descriptor of its own, so that the lock goes with it.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return LastError();
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const Error error = LastError();
            ::close(fd);
            return error;
        }
    }
    lock_ = static_cast<NativeFile>(fd);
    return Error::None;
}

void Folder::Unlock() {
    if (lock_ != kNoFile) {
        ::close(Fd(lock_));
        lock_ = kNoFile;
    }
}

void Folder::Discard(NativeFile file, const std::string& temporary) {
    if (!temporary.empty()) {
        ::unlinkat(Fd(handle_), temporary.c_str(), 0);
    }
    Close(file);
}

} // namespace varnoke::sys
