/*
 * Reads a whole regular file into memory, up to a byte limit, and reports file errors as a status.
 * The path is opened once, and the checks of kind and size are made on that descriptor, so they
 * concern the very file that is then read. Content comes back only with the status Read, the
 * system's message only with Failed.
 */
#include "BoundedRead.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnoke::cli {
namespace {

// Closes a descriptor when it goes out of scope.
struct FileDescriptor {
    int fd;
    ~FileDescriptor() { ::close(fd); }
};

BoundedRead Refused(BoundedReadStatus status) {
    return {status, {}, {}};
}

BoundedRead FailedWith(int code) {
    if (code == ENOENT) {
        return Refused(BoundedReadStatus::Missing);
    }
    return {BoundedReadStatus::Failed, {}, std::generic_category().message(code)};
}

} // namespace

BoundedRead ReadBoundedFile(const std::string& path, std::size_t limit) {
    // Non-blocking, so that a FIFO is refused instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return FailedWith(errno);
    }
    // Made only after the open has succeeded, so it never closes -1; every return below closes the
    // file.
    const FileDescriptor closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return FailedWith(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        return Refused(BoundedReadStatus::Folder);
    }
    if (!S_ISREG(info.st_mode)) {
        return Refused(BoundedReadStatus::NotRegular);
    }
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        return Refused(BoundedReadStatus::TooLarge);
    }
    // One byte above the limit, so that growth shows: with a limit of 10, an 11th byte read means
    // too large.
    BoundedRead read{BoundedReadStatus::Read, std::string(limit + 1, '\0'), {}};
    std::size_t got = 0;
    while (got < read.content.size()) {
        const ssize_t n = ::read(fd, read.content.data() + got, read.content.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return FailedWith(errno);
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got > limit) { // it grew since fstat
        return Refused(BoundedReadStatus::TooLarge);
    }
    read.content.resize(got);
    return read;
}

} // namespace varnoke::cli
