/*
 * Carries out the engine's file operations with system calls on descriptors, which travel as
 * NativeFile numbers. Reads and writes carry their own offset, so no call here depends on the
 * descriptor's file position. A failing call leaves its reason in errno, which LastError turns
 * into an Error before another call can overwrite it. Calls that a signal interrupts are repeated
 * in reading, writing and flushing.
 */
#include "files/SysFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/posix/ErrnoError.h"

namespace varnoke::sys {

// 256 shifted left by 10 is 262144 bytes.
const std::size_t kWriteBufferBytes = std::size_t{256} << 10;

namespace {

// A file number is unique only within its device, so the two belong together. The nanoseconds tell
// apart changes made within one second, as far as the file system records them.
TableIdentity IdentityFrom(const struct stat& info) {
    TableIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return identity;
}

int Fd(NativeFile file) {
    return static_cast<int>(file);
}

} // namespace

Error ErrorOf(int error) {
    switch (error) {
    case 0:
        return Error::None;
    case ENOENT:
    // A component on the way is not a folder, so nothing can stand at the name.
    case ENOTDIR:
        return Error::NotFound;
    case EEXIST:
        return Error::Exists;
    case ENOSPC:
    case EDQUOT:
    // A file grown past the size limit is reported like a full disk.
    case EFBIG:
        return Error::NoSpace;
    case EBUSY:
    case ETXTBSY:
        return Error::Busy;
    case EOPNOTSUPP:
    case EXDEV:
        return Error::Unsupported;
    case EACCES:
    case EPERM:
    case EROFS:
        return Error::Denied;
    default:
        return Error::Other;
    }
}

Error LastError() {
    return ErrorOf(errno);
}

Error OpenForReading(const std::string& path, NativeFile& file) {
    // Set before anything can fail, so that an error leaves the caller with kNoFile, which Close
    // ignores.
    file = kNoFile;
    // Non-blocking, so that a FIFO given as the input cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return LastError();
    }
    struct stat info {};
    // The type is asked of the open descriptor, not of the path, so the answer holds for the very
    // file that will be read, even if the name changes meanwhile.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const Error error = S_ISREG(info.st_mode) ? LastError() : Error::NotRegular;
        ::close(fd);
        return error;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file = fd;
    return Error::None;
}

void Close(NativeFile file) {
    if (file != kNoFile) {
        ::close(Fd(file));
    }
}

Error ReadAt(NativeFile file, char* into, std::size_t size, std::uint64_t offset,
             std::size_t& got) {
    got = 0;
    for (;;) {
        const ssize_t read = ::pread(Fd(file), into, size, static_cast<off_t>(offset));
        // A count below `size` is a success too, and 0 means the end of the file; a caller that
        // needs more must ask again at the advanced offset.
        if (read >= 0) {
            got = static_cast<std::size_t>(read);
            return Error::None;
        }
        if (errno != EINTR) {
            return LastError();
        }
    }
}

Error WriteAt(NativeFile file, const char* data, std::size_t size, std::uint64_t offset,
              std::size_t& written) {
    written = 0;
    for (;;) {
        const ssize_t done = ::pwrite(Fd(file), data, size, static_cast<off_t>(offset));
        if (done >= 0) {
            written = static_cast<std::size_t>(done);
            return Error::None;
        }
        // A signal came before any byte was written, so the same call can be repeated unchanged.
        if (errno != EINTR) {
            return LastError();
        }
    }
}

// Cuts off what lies beyond `size`; a file that was shorter grows, and the added bytes read as
// zeros.
Error Truncate(NativeFile file, std::uint64_t size) {
    return ::ftruncate(Fd(file), static_cast<off_t>(size)) == 0 ? Error::None : LastError();
}

Error SyncData(NativeFile file) {
    // Retried only where a signal came first: after a failed write-back the
    // system may have dropped the pages it could not write, and a second
    // fdatasync would report nothing of them.
    while (::fdatasync(Fd(file)) != 0) {
        if (errno != EINTR) {
            return LastError();
        }
    }
    return Error::None;
}

void StartWriteBack(NativeFile file, std::uint64_t offset, std::size_t size) {
    // Only a start: the data's flush (SyncData) reports what went wrong.
    ::sync_file_range(Fd(file), static_cast<off_t>(offset), static_cast<off_t>(size),
                      SYNC_FILE_RANGE_WRITE);
}

Error IdentityOf(NativeFile file, TableIdentity& identity) {
    struct stat info {};
    if (::fstat(Fd(file), &info) != 0) {
        return LastError();
    }
    identity = IdentityFrom(info);
    return Error::None;
}

Error IdentityAt(const std::string& path, TableIdentity& identity) {
    struct stat info {};
    // stat follows links, so this identity is that of the file a link leads to, whereas KindAt
    // looks at the link itself.
    if (::stat(path.c_str(), &info) != 0) {
        return LastError();
    }
    identity = IdentityFrom(info);
    return Error::None;
}

std::string StoredName(const std::string& path) {
    return path; // names are told apart by their letters' case here
}

NameKind KindAt(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // Each failure of lstat ends here, not just a missing name: a path through a folder that
        // may not be searched gives None as well.
        return NameKind::None;
    }
    return S_ISDIR(info.st_mode) ? NameKind::Folder : NameKind::Other;
}

} // namespace varnoke::sys
