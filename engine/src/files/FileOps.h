// Buffered files behind the shapefile library's file hooks.
//
// The library seeks before every record it writes and rewrites the table's
// end-of-file mark one byte back after every record; with stdio each such
// seek is a system call and a flush. Here a file keeps a write-behind buffer
// over one span of the file: a seek is only a new position, a write inside
// or at the end of the buffered span is a copy, and only a write elsewhere,
// a full buffer, a read, a flush or the close writes the span out (with
// positional writes, so no seek reaches the system either).
//
// Writing a span out hands the buffer over to be written (see IoThread.h:
// by the run's I/O thread, or on few CPUs by the run's threads when they
// have time) and goes on in the next buffer of the file's small pool: the
// system calls are seldom made on the thread that calls the library. A
// read, a flush and the close wait until the file's buffers are written.
// Every failure, also one met on another thread, is recorded in the run's
// HookContext, so the run learns of it even where the library does not
// look.
//
// The library opens files by name, and closes and reopens them while it
// makes a set. The hooks hand it the run's own files instead (see
// OutputSet): a name the run did not plan is never opened, and a handle the
// hooks did not hand out is never used.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <shapefil.h>
#include <varnoke/fileops.h>

#include "files/IoThread.h"
#include "files/OutputSet.h"
#include "files/SysFile.h"
#include "files/SysInfo.h"

namespace varnoke {

class BufferedFile;

// What the hooks share with the run. The flags may be set by the threads
// that write the buffers and by hooks called on two threads at once (files are opened and closed
// on one thread only, outside such times). The hooks find it through the
// file they are handed; the library's open and remove hooks, through its
// user argument where the library has one, else through HookScope.
struct HookContext {
    const FileOps* ops = nullptr;
    OutputSet* set = nullptr;
    std::atomic<bool> failed{false};     // a write, seek, flush or close failed
    std::atomic<bool> openFailed{false}; // a file the library asked for could not be opened
    std::atomic<bool> noMemory{false};   // a buffer could not be allocated
    std::vector<BufferedFile*> open;     // handed to the library, not yet closed
    std::mutex seam;                     // held while the file seam is asked
    SAHooks hooks{};
    // Writes the files' full buffers. Declared last, so that it ends first,
    // but every file waits for its own buffers before it closes.
    IoThread io;
};

class BufferedFile {
public:
    // The size of one buffer (the system's), and how many buffers a file has at most: one
    // being filled while the others are written.
    static inline const std::size_t kCapacity = sys::kWriteBufferBytes;
    static constexpr int kPoolSize = 4;

    // A file over `fd`, which it does not own, at position 0.
    static BufferedFile* Over(sys::NativeFile fd, const std::string& path, HookContext& context);

    std::size_t Read(void* data, std::size_t size);
    std::size_t Write(const void* data, std::size_t size);
    bool Seek(std::int64_t offset, int whence);
    std::uint64_t Tell() const { return position_; }
    bool Flush();
    // Writes what is buffered, waits until it is written and deletes the
    // object; the descriptor stays open.
    bool Close();
    // The run the file is of.
    HookContext& Context() const { return context_; }

private:
    struct Free {
        void operator()(char* data) const { sys::FreeAligned(data); }
    };
    struct Slot {
        std::unique_ptr<char, Free> data;
        WriteJob job;
    };

    BufferedFile(sys::NativeFile fd, std::string path, std::uint64_t size, HookContext& context);
    ~BufferedFile() = default;
    // Writes the buffered span out: hands it over to be written, or writes
    // it `here` (so also when the I/O thread could not be started). False when that failed
    // or the file had failed before.
    bool WriteOut(bool here);
    // Waits until every buffer handed over is written, then writes the
    // buffered span here. False when any of that failed.
    bool Drain();
    // The next buffer of the pool to fill, once it is written (here, when
    // no thread has started it); null (the run told) when not even one
    // could be allocated.
    char* NextBuffer();
    bool Failed() const { return channel_.failed.load(std::memory_order_relaxed); }
    void Fail();

    std::string path_;
    HookContext& context_;
    IoChannel channel_;
    std::array<Slot, kPoolSize> slots_;
    int slotCount_ = 0;      // slots with a buffer
    int current_ = -1;       // the slot being filled, or last filled
    char* buffer_ = nullptr; // that slot's buffer while it is being filled
    std::uint64_t bufferStart_ = 0;
    std::size_t bufferLength_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t size_ = 0;
};

// Makes `context` the one the library's hooks report to, for as long as the
// scope lives (on this thread, where the library's open hook has no user
// argument), and fills context.hooks.
class HookScope {
public:
    explicit HookScope(HookContext& context);
    ~HookScope();
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

private:
    HookContext& context_;
    HookContext* previous_ = nullptr;
};

} // namespace varnoke
