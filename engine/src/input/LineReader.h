// Reads a text table line by line, as a text-mode stream would hand it over:
// a CR LF pair is one line end, a UTF-8 byte-order mark at the start is not
// part of the first line, a NUL byte ends a line's content, and one trailing
// CR or LF is removed. Lines may be of any length; memory grows only with the
// longest line (up to its first NUL).
//
// A table whose lines end in a lone CR (classic Mac) is read with CR as its
// line end instead, and one in another character set can be read through a
// decoder that turns its bytes into UTF-8 as they stream past: the line
// rules then apply to the decoded text.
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

#include "files/SysFile.h"

namespace varnoke {

// Turns a table's raw bytes into the text its lines are read from.
class TextDecoder {
public:
    virtual ~TextDecoder() = default;
    // Appends the text of `raw` to `text`; `last` with the input's last
    // bytes. False once the bytes cannot be decoded: `text` then holds what
    // came before them.
    virtual bool Decode(std::string_view raw, std::string& text, bool last) = 0;
    // Decodes from the table's start again.
    virtual bool Restart() = 0;
};

// How the lines of a table are found.
struct TextLayout {
    char lineEnd = '\n'; // '\n' (LF and CR LF) or '\r' (lone CR)
    // Decodes the bytes, which are taken as they are without one. With a
    // decoder, a byte-order mark is its to drop; without, a UTF-8 one is
    // skipped.
    TextDecoder* decoder = nullptr;
};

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
    // Reads from the start again, the lines found as `layout` says.
    bool Rewind(const TextLayout& layout);
    bool Rewind() { return Rewind(layout_); }

    // The first `size` bytes of the file (fewer when it is shorter), as
    // they are. False on a read error.
    bool ReadStart(std::size_t size, std::string& start);

    // The next line, valid until the next call; false at the end of the input
    // and on a read error.
    bool Next(std::string_view& line);

    bool Failed() const { return failed_; }
    // The reading stopped at bytes the decoder could not decode; the lines
    // before them were read.
    bool DecodeFailed() const { return decodeFailed_; }
    std::uint64_t BytesRead() const { return offset_; }
    // How far the lines handed out reach into the file (with a decoder: as
    // far as it has been read).
    std::uint64_t Position() const {
        return layout_.decoder != nullptr ? offset_ : offset_ - (end_ - begin_);
    }
    std::uint64_t Size() const { return identity_.size; }
    const TableIdentity& Identity() const { return identity_; }
    // True while the path still names the file that was opened, with the
    // size and modification time it had then.
    bool Unchanged() const;

private:
    bool Fill();
    bool ReadRaw(char* into, std::size_t& got);
    // One read of the file at `offset`, asking the file seam first and
    // after; false when it fails.
    bool ReadAt(char* into, std::size_t size, std::uint64_t offset, std::size_t& got);

    static constexpr std::size_t kBlock = std::size_t{1} << 20;

    sys::NativeFile fd_ = sys::kNoFile;
    const FileOps* ops_ = nullptr;
    std::string path_;
    TableIdentity identity_;
    TextLayout layout_;
    std::unique_ptr<char[]> raw_;
    std::string text_;            // decoded text, with a decoder
    const char* block_ = nullptr; // the bytes lines are found in
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    bool decodeFailed_ = false;
    bool first_ = true;
    std::string carry_; // a line that runs over the end of the block
    std::uint64_t offset_ = 0;
};

} // namespace varnoke
