// Reads a text table line by line, as a text-mode stream would hand it over:
// a CR LF pair is one line end, a UTF-8 byte-order mark at the start is not
// part of the first line, a NUL byte ends a line's content, and one trailing
// CR or LF is removed. Lines may be of any length; memory grows only with the
// longest line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <sys/types.h>
#include <varnoke/fileops.h>

namespace varnoke {

class LineReader {
public:
    LineReader() = default;
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Opens a regular file for reading; false when it cannot be opened or is
    // not a regular file.
    bool Open(const std::string& path, const FileOps& ops);
    void Close();

    // The next line, valid until the next call; false at the end of the input
    // and on a read error.
    bool Next(std::string_view& line);

    bool Failed() const { return failed_; }
    std::uint64_t BytesRead() const { return bytesRead_; }
    std::uint64_t Size() const { return size_; }
    dev_t Device() const { return device_; }
    ino_t Inode() const { return inode_; }

private:
    bool Fill();

    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    int fd_ = -1;
    const FileOps* ops_ = nullptr;
    std::string path_;
    std::unique_ptr<char[]> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    bool first_ = true;
    std::string carry_; // a line that runs over the end of the block
    std::uint64_t bytesRead_ = 0;
    std::uint64_t size_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

} // namespace varnoke
