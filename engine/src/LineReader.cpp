/*
 * Splits a regular file into lines, reading it in blocks. Next searches the current block for a
 * line feed and calls Fill when the block is used up; a line that lies within one block is handed
 * out as a view into it, and one that crosses blocks is gathered in `carry_`. Either storage is
 * reused by the following call, so a caller must copy what it wants to keep.
 */
#include "LineReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varnoke {

LineReader::~LineReader() {
    Close();
}

// The members are set only after the last check, so a failed Open leaves the reader closed and
// Next returns false. Only the address of `ops` is kept: it must outlive the reading.
bool LineReader::Open(const std::string& path, const FileOps& ops) {
    Close();
    if (!ops.Allows(FileOp::Open, path)) {
        return false;
    }
    // Non-blocking, so that a FIFO given as the input cannot hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    ops_ = &ops;
    path_ = path;
    size_ = static_cast<std::uint64_t>(info.st_size);
    device_ = info.st_dev;
    inode_ = info.st_ino;
    block_ = std::make_unique<char[]>(kBlock);
    begin_ = end_ = 0;
    atEnd_ = failed_ = false;
    first_ = true;
    carry_.clear();
    bytesRead_ = 0;
    return true;
}

void LineReader::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool LineReader::Fill() {
    // Emptied before any return, so that after the end or an error Next finds no old bytes and
    // comes back here.
    begin_ = end_ = 0;
    if (atEnd_ || failed_) {
        return false;
    }
    for (;;) {
        if (!ops_->Allows(FileOp::Read, path_)) {
            failed_ = true;
            return false;
        }
        const ssize_t got = ::read(fd_, block_.get(), kBlock);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failed_ = true;
            return false;
        }
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        end_ = static_cast<std::size_t>(got);
        bytesRead_ += static_cast<std::uint64_t>(got);
        return true;
    }
}

bool LineReader::Next(std::string_view& line) {
    if (fd_ < 0) {
        return false;
    }
    carry_.clear();
    bool haveCarry = false;
    bool newline = false;
    std::string_view raw;
    for (;;) {
        if (begin_ == end_ && !Fill()) {
            // After a read error the gathered part of a line is dropped rather than passed off as
            // a whole one. Without a carry the input ended right after a line feed, so "a\n" gives
            // one line and no empty second one.
            if (failed_ || !haveCarry) {
                return false;
            }
            raw = carry_; // the last line, without a line end
            break;
        }
        if (first_) {
            first_ = false;
            // A byte-order mark split over two reads is not worth the
            // trouble: the first read returns far more than three bytes.
            if (end_ - begin_ >= 3 && std::memcmp(block_.get() + begin_, "\xEF\xBB\xBF", 3) == 0) {
                begin_ += 3;
            }
        }
        const char* start = block_.get() + begin_;
        const std::size_t available = end_ - begin_;
        const void* found = std::memchr(start, '\n', available);
        if (found == nullptr) {
            carry_.append(start, available);
            haveCarry = true;
            begin_ = end_;
            continue;
        }
        const auto length = static_cast<std::size_t>(static_cast<const char*>(found) - start);
        begin_ += length + 1;
        newline = true;
        if (haveCarry) {
            carry_.append(start, length);
            raw = carry_;
        } else {
            raw = std::string_view(start, length);
        }
        break;
    }
    // For "ab\r\n" the line feed is found at 3, `raw` is "ab\r", and "ab" remains. Just one CR
    // goes: "ab\r\r\n" gives "ab\r".
    if (newline && !raw.empty() && raw.back() == '\r') {
        raw.remove_suffix(1); // CR LF reads as one line end
    }
    // The cut comes after the CR LF handling and may expose another line end: "ab\r\0cd\n" is cut
    // to "ab\r" and then trimmed to "ab".
    if (const void* nul = std::memchr(raw.data(), '\0', raw.size())) {
        raw = raw.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - raw.data()));
        if (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) {
            raw.remove_suffix(1);
        }
    } else if (!newline && !raw.empty() && raw.back() == '\r') {
        raw.remove_suffix(1);
    }
    line = raw;
    return true;
}

} // namespace varnoke
