#include "input/LineReader.h"

#include <algorithm>
#include <cstring>

namespace varnoke {

LineReader::~LineReader() {
    Close();
}

bool LineReader::Open(const std::string& path, const FileOps& ops) {
    Close();
    if (!ops.Allows(FileOp::Open, path)) {
        return false;
    }
    sys::NativeFile fd = sys::kNoFile;
    if (sys::OpenForReading(path, fd) != sys::Error::None) {
        return false;
    }
    if (sys::IdentityOf(fd, identity_) != sys::Error::None) {
        sys::Close(fd);
        return false;
    }
    fd_ = fd;
    ops_ = &ops;
    path_ = path;
    raw_ = std::make_unique<char[]>(kBlock);
    return Rewind(TextLayout{});
}

bool LineReader::Rewind(const TextLayout& layout) {
    layout_ = layout;
    block_ = raw_.get();
    text_.clear();
    begin_ = end_ = 0;
    atEnd_ = failed_ = decodeFailed_ = false;
    first_ = layout_.decoder == nullptr;
    carry_.clear();
    offset_ = 0;
    return layout_.decoder == nullptr || layout_.decoder->Restart();
}

void LineReader::Close() {
    if (fd_ != sys::kNoFile) {
        sys::Close(fd_);
        fd_ = sys::kNoFile;
    }
}

bool LineReader::Unchanged() const {
    TableIdentity open;
    TableIdentity named;
    return fd_ != sys::kNoFile && sys::IdentityOf(fd_, open) == sys::Error::None &&
           open == identity_ && sys::IdentityAt(path_, named) == sys::Error::None &&
           named.device == identity_.device && named.inode == identity_.inode;
}

bool LineReader::ReadAt(char* into, std::size_t size, std::uint64_t offset, std::size_t& got) {
    got = 0;
    if (!ops_->Allows(FileOp::Read, path_)) {
        return false; // as the system would fail it
    }
    if (sys::ReadAt(fd_, into, size, offset, got) != sys::Error::None) {
        return false;
    }
    return got == 0 || !ops_->Fails(FileOp::Read, path_);
}

bool LineReader::ReadStart(std::size_t size, std::string& start) {
    start.assign(static_cast<std::size_t>(std::min<std::uint64_t>(size, identity_.size)), '\0');
    std::size_t done = 0;
    while (done < start.size()) {
        std::size_t read = 0;
        if (!ReadAt(start.data() + done, start.size() - done, done, read) || read == 0) {
            return false;
        }
        done += read;
    }
    return true;
}

bool LineReader::ReadRaw(char* into, std::size_t& got) {
    got = 0;
    if (offset_ >= identity_.size) {
        return true; // what was added after the open is not read
    }
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, identity_.size - offset_));
    if (!ReadAt(into, wanted, offset_, got) || got == 0) {
        // A read error, or the file has become shorter than it was.
        got = 0;
        return false;
    }
    offset_ += got;
    return true;
}

bool LineReader::Fill() {
    begin_ = end_ = 0;
    if (atEnd_ || failed_) {
        return false;
    }
    std::size_t got = 0;
    if (!ReadRaw(raw_.get(), got)) {
        failed_ = true;
        return false;
    }
    if (layout_.decoder == nullptr) {
        if (got == 0) {
            atEnd_ = true;
            return false;
        }
        end_ = got;
        return true;
    }
    // Decoded text, as much as the raw block gives; at least the end of the
    // input, when the decoder may still hold bytes of its last character.
    text_.clear();
    const bool last = offset_ >= identity_.size;
    if (!layout_.decoder->Decode(std::string_view(raw_.get(), got), text_, last)) {
        decodeFailed_ = true;
        atEnd_ = true;
    } else if (last) {
        atEnd_ = true;
    }
    block_ = text_.data();
    end_ = text_.size();
    if (end_ == 0) {
        return !atEnd_ && Fill();
    }
    return true;
}

bool LineReader::Next(std::string_view& line) {
    if (fd_ == sys::kNoFile) {
        return false;
    }
    carry_.clear();
    bool haveCarry = false;
    bool cutAtNul = false; // the carried part holds a NUL: keep nothing after it
    bool newline = false;
    std::string_view raw;
    for (;;) {
        if (begin_ == end_ && !Fill()) {
            // After bytes that could not be decoded, the line they are in
            // is not handed out.
            if (failed_ || decodeFailed_ || !haveCarry) {
                return false;
            }
            raw = carry_; // the last line, without a line end
            break;
        }
        if (first_) {
            first_ = false;
            // A byte-order mark split over two reads is not worth the
            // trouble: the first read returns far more than three bytes.
            if (end_ - begin_ >= 3 && std::memcmp(block_ + begin_, "\xEF\xBB\xBF", 3) == 0) {
                begin_ += 3;
            }
        }
        const char* start = block_ + begin_;
        const std::size_t available = end_ - begin_;
        const void* found = std::memchr(start, layout_.lineEnd, available);
        const std::size_t length =
            found == nullptr ? available
                             : static_cast<std::size_t>(static_cast<const char*>(found) - start);
        if (found == nullptr || haveCarry) {
            // The line goes on past this block, or began in an earlier one.
            if (!cutAtNul) {
                const void* nul = std::memchr(start, '\0', length);
                const std::size_t kept =
                    nul == nullptr
                        ? length
                        : static_cast<std::size_t>(static_cast<const char*>(nul) - start);
                carry_.append(start, kept);
                cutAtNul = nul != nullptr;
            }
            haveCarry = true;
        }
        if (found == nullptr) {
            begin_ = end_;
            continue;
        }
        begin_ += length + 1;
        newline = true;
        raw = haveCarry ? std::string_view(carry_) : std::string_view(start, length);
        break;
    }
    if (cutAtNul) {
        // Cut at a NUL in a carried part: the line's end never came into it.
        if (!raw.empty() && (raw.back() == '\r' || raw.back() == '\n')) {
            raw.remove_suffix(1);
        }
        line = raw;
        return true;
    }
    if (newline && layout_.lineEnd == '\n' && !raw.empty() && raw.back() == '\r') {
        raw.remove_suffix(1); // CR LF reads as one line end
    }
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
