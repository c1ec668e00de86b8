// Buffered files behind the shapefile library's file hooks.
//
// The library seeks before every record it writes and rewrites the table's
// end-of-file mark one byte back after every record; with stdio each such
// seek is a system call and a flush. Here a file keeps a write-behind buffer
// over one span of the file: a seek is only a new position, a write inside
// or at the end of the buffered span is a copy, and only a write elsewhere,
// a read, a flush or the close writes the span out (with pwrite, so no seek
// reaches the system either). Every failure is recorded in the run's
// HookContext, so the run learns of it even where the library does not look.
//
// The library opens files by name, and closes and reopens them while it
// makes a set. The hooks hand it the run's own files instead (see
// OutputSet): a name the run did not plan is never opened, and a handle the
// hooks did not hand out is never used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <shapefil.h>
#include <varnoke/fileops.h>

#include "OutputSet.h"

namespace varnoke {

class BufferedFile;

struct HookContext {
    const FileOps* ops = nullptr;
    OutputSet* set = nullptr;
    bool failed = false;             // a write, seek, flush or close failed
    bool openFailed = false;         // a file the library asked for could not be opened
    bool noMemory = false;           // a buffer could not be allocated
    std::vector<BufferedFile*> open; // handed to the library, not yet closed
    SAHooks hooks{};
};

class BufferedFile {
public:
    // A file over `fd`, which it does not own, at position 0.
    static BufferedFile* Over(int fd, const std::string& path, HookContext& context);

    std::size_t Read(void* data, std::size_t size);
    std::size_t Write(const void* data, std::size_t size);
    bool Seek(std::int64_t offset, int whence);
    std::uint64_t Tell() const { return position_; }
    bool Flush();
    // Writes what is buffered and deletes the object; the descriptor stays
    // open.
    bool Close();

private:
    BufferedFile(int fd, std::string path, std::uint64_t size, HookContext& context);
    bool WriteOut();
    void Fail();

    static constexpr std::size_t kCapacity = std::size_t{1} << 20;

    int fd_;
    std::string path_;
    HookContext& context_;
    std::unique_ptr<char[]> buffer_;
    std::uint64_t bufferStart_ = 0;
    std::size_t bufferLength_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
    bool failed_ = false;
};

// Makes `context` the one the library's hooks report to on this thread, for
// as long as the scope lives, and fills context.hooks.
class HookScope {
public:
    explicit HookScope(HookContext& context);
    ~HookScope();
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

private:
    HookContext* previous_;
};

// Writes all of `data` at `offset`; false (errno set) when it could not.
bool WriteFully(int fd, const char* data, std::size_t size, std::uint64_t offset);

} // namespace varnoke
