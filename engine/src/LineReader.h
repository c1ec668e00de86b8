// Reads a text table line by line, as a text-mode stream would hand it over:
// a CR LF pair is one line end, a UTF-8 byte-order mark at the start is not
// part of the first line, a NUL byte ends a line's content, and one trailing
// CR or LF is removed. Lines may be of any length; memory grows only with the
// longest line (up to its first NUL).
//
// The file is read through one descriptor, up to the size it had when it was
// opened: a file that is shorter by then fails the reading, and Unchanged()
// tells whether it is still the same file, as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <varnoke/engine.h>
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
    // Reads from the start again.
    void Rewind();

    // The next line, valid until the next call; false at the end of the input
    // and on a read error.
    bool Next(std::string_view& line);

    bool Failed() const { return failed_; }
    std::uint64_t BytesRead() const { return offset_; }
    // How far the lines handed out reach into the file.
    std::uint64_t Position() const { return offset_ - (end_ - begin_); }
    std::uint64_t Size() const { return identity_.size; }
    const TableIdentity& Identity() const { return identity_; }
    // True while the path still names the file that was opened, with the
    // size and modification time it had then.
    bool Unchanged() const;

private:
    bool Fill();

    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    int fd_ = -1;
    const FileOps* ops_ = nullptr;
    std::string path_;
    TableIdentity identity_;
    std::unique_ptr<char[]> block_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    bool first_ = true;
    std::string carry_; // a line that runs over the end of the block
    std::uint64_t offset_ = 0;
};

// The identity of the file open at `fd`.
TableIdentity IdentityOf(int fd);

} // namespace varnoke
