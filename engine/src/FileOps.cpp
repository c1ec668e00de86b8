#include "FileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "ThreadClock.h"

namespace varnoke {

const FileOps& DefaultFileOps() {
    static const FileOps ops;
    return ops;
}

namespace {

thread_local HookContext* tContext = nullptr;

bool Allowed(HookContext& context, FileOp op, const std::string& path) {
    if (context.ops == nullptr || !context.ops->allow) {
        return true;
    }
    // The run's writers may ask at the same time; the seam hears one at a
    // time.
    const std::lock_guard lock(context.seam);
    if (context.ops->Allows(op, path)) {
        return true;
    }
    errno = EIO;
    return false;
}

// The file behind a handle the hooks handed out; null for any other handle
// (the library passes on a handle whose open failed without looking).
BufferedFile* FileOf(SAFile file) {
    if (tContext == nullptr || file == nullptr) {
        return nullptr;
    }
    auto* buffered = reinterpret_cast<BufferedFile*>(file);
    for (BufferedFile* open : tContext->open) {
        if (open == buffered) {
            return buffered;
        }
    }
    return nullptr;
}

SAFile HookOpen(const char* path, const char* access) {
    if (tContext == nullptr || tContext->set == nullptr) {
        return nullptr;
    }
    HookContext& context = *tContext;
    const std::optional<SetFile> file = context.set->LibraryFile(path);
    BufferedFile* opened = nullptr;
    if (!file) {
        errno = ENOENT; // not a file of this run: never opened
    } else if (Allowed(context, FileOp::Open, path)) {
        const int fd = access[0] == 'w' ? context.set->Make(*file) : context.set->Descriptor(*file);
        if (fd >= 0) {
            // No exception may leave a hook: the library's C code is
            // between it and the run.
            try {
                opened = BufferedFile::Over(fd, path, context);
            } catch (const std::bad_alloc&) {
                context.noMemory = true;
            }
        }
    }
    if (opened == nullptr) {
        context.openFailed = true;
    }
    return reinterpret_cast<SAFile>(opened);
}

SAOffset HookRead(void* data, SAOffset size, SAOffset count, SAFile file) {
    BufferedFile* buffered = FileOf(file);
    if (buffered == nullptr || size == 0 || count == 0) {
        return 0;
    }
    return buffered->Read(data, size * count) / size;
}

SAOffset HookWrite(void* data, SAOffset size, SAOffset count, SAFile file) {
    BufferedFile* buffered = FileOf(file);
    if (buffered == nullptr) {
        if (tContext != nullptr) {
            tContext->failed = true;
        }
        return 0;
    }
    // The library writes zero items from a null pointer, for instance the
    // descriptors of a table without columns.
    if (size == 0 || count == 0) {
        return 0;
    }
    return buffered->Write(data, size * count) / size;
}

SAOffset HookSeek(SAFile file, SAOffset offset, int whence) {
    BufferedFile* buffered = FileOf(file);
    return buffered != nullptr && buffered->Seek(static_cast<std::int64_t>(offset), whence)
               ? 0
               : static_cast<SAOffset>(-1);
}

SAOffset HookTell(SAFile file) {
    BufferedFile* buffered = FileOf(file);
    return buffered != nullptr ? buffered->Tell() : 0;
}

int HookFlush(SAFile file) {
    BufferedFile* buffered = FileOf(file);
    return buffered != nullptr && buffered->Flush() ? 0 : EOF;
}

int HookClose(SAFile file) {
    BufferedFile* buffered = FileOf(file);
    if (buffered == nullptr) {
        return EOF;
    }
    std::erase(tContext->open, buffered);
    return buffered->Close() ? 0 : EOF;
}

int HookRemove(const char* path) {
    // The library removes an old code-page file when it writes none: the
    // run's set then has none, and publishing removes the old one.
    if (tContext == nullptr || tContext->set == nullptr ||
        tContext->set->LibraryFile(path) != SetFile::Cpg) {
        errno = EPERM;
        return -1;
    }
    tContext->set->Drop(SetFile::Cpg);
    return 0;
}

void HookError(const char*) {
    // The library's diagnostics never reach the user's terminal; the run
    // learns of every failure from the library's results and from the file
    // operations themselves.
}

double HookAtof(const char* text) {
    return std::strtod(text, nullptr);
}

} // namespace

bool WriteFully(int fd, const char* data, std::size_t size, std::uint64_t offset) {
    const TimedSpan writing(TimedSpan::Kind::Write);
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, static_cast<off_t>(offset));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
    return true;
}

BufferedFile::BufferedFile(int fd, std::string path, std::uint64_t size, HookContext& context)
    : path_(std::move(path)), context_(context), size_(size) {
    channel_.fd = fd;
    channel_.runFailed = &context.failed;
    for (Slot& slot : slots_) {
        slot.job.channel = &channel_;
    }
}

BufferedFile* BufferedFile::Over(int fd, const std::string& path, HookContext& context) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return nullptr;
    }
    auto* file = new (std::nothrow)
        BufferedFile(fd, path, static_cast<std::uint64_t>(info.st_size), context);
    if (file == nullptr) {
        context.noMemory = true;
        return nullptr;
    }
    if (context.open.size() == context.open.capacity()) {
        // The run reserves room for more files than the library ever has
        // open; more would mean a fault, and allocating here could throw.
        delete file;
        return nullptr;
    }
    context.open.push_back(file);
    return file;
}

void BufferedFile::Fail() {
    channel_.failed = true;
    context_.failed = true;
}

char* BufferedFile::NextBuffer() {
    // The slots are filled and handed over in turn, so the next one is the
    // one handed over longest ago. A file that never fills a buffer keeps
    // to its first.
    int next = current_ + 1;
    if (next == slotCount_ && slotCount_ < kPoolSize) {
        char* data = static_cast<char*>(std::aligned_alloc(4096, kCapacity));
        if (data != nullptr) {
            slots_[static_cast<std::size_t>(next)].data.reset(data);
            ++slotCount_;
        }
    }
    if (next >= slotCount_) {
        next = 0;
    }
    if (slotCount_ == 0) {
        context_.noMemory = true;
        Fail();
        return nullptr;
    }
    Slot& slot = slots_[static_cast<std::size_t>(next)];
    context_.io.Wait(slot.job);
    current_ = next;
    return slot.data.get();
}

bool BufferedFile::WriteOut(bool here) {
    if (bufferLength_ == 0) {
        return !Failed();
    }
    WriteJob& job = slots_[static_cast<std::size_t>(current_)].job;
    job.data = buffer_;
    job.size = bufferLength_;
    job.offset = bufferStart_;
    bufferLength_ = 0;
    // The seam is asked once for every span written out, here on the
    // thread that calls the library.
    if (Failed() || !Allowed(context_, FileOp::Write, path_)) {
        Fail();
        return false;
    }
    if (!here && context_.io.Submit(job)) {
        buffer_ = nullptr; // not this file's to fill until it is written
        return true;
    }
    if (!WriteFully(channel_.fd, job.data, job.size, job.offset)) {
        Fail();
        return false;
    }
    return true;
}

bool BufferedFile::Drain() {
    // What was handed over first, then the rest here: the caller waits for
    // it anyway, and a file that never fills a buffer needs no thread.
    context_.io.WaitIdle(channel_);
    return WriteOut(true) && !Failed();
}

std::size_t BufferedFile::Read(void* data, std::size_t size) {
    if (!Allowed(context_, FileOp::Read, path_) || !Drain()) {
        return 0;
    }
    std::size_t done = 0;
    auto* out = static_cast<char*>(data);
    while (done < size) {
        const ssize_t got =
            ::pread(channel_.fd, out + done, size - done, static_cast<off_t>(position_));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
        position_ += static_cast<std::uint64_t>(got);
    }
    return done;
}

std::size_t BufferedFile::Write(const void* data, std::size_t size) {
    if (Failed()) {
        Fail();
        return 0;
    }
    const std::uint64_t end = position_ + size;
    if (size >= kCapacity) {
        // Written at once, after the file's buffers, which it may overlap.
        if (!Drain() || !Allowed(context_, FileOp::Write, path_) ||
            !WriteFully(channel_.fd, static_cast<const char*>(data), size, position_)) {
            Fail();
            return 0;
        }
    } else {
        if (bufferLength_ > 0 &&
            (position_ < bufferStart_ || position_ > bufferStart_ + bufferLength_ ||
             end > bufferStart_ + kCapacity) &&
            !WriteOut(false)) {
            return 0;
        }
        if (buffer_ == nullptr && (buffer_ = NextBuffer()) == nullptr) {
            return 0;
        }
        if (bufferLength_ == 0) {
            bufferStart_ = position_;
        }
        std::memcpy(buffer_ + (position_ - bufferStart_), data, size);
        bufferLength_ = std::max(bufferLength_, static_cast<std::size_t>(end - bufferStart_));
    }
    position_ = end;
    size_ = std::max(size_, end);
    return size;
}

bool BufferedFile::Seek(std::int64_t offset, int whence) {
    if (!Allowed(context_, FileOp::Seek, path_)) {
        Fail();
        return false;
    }
    std::int64_t target;
    switch (whence) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        target = static_cast<std::int64_t>(position_) + offset;
        break;
    case SEEK_END:
        target = static_cast<std::int64_t>(size_) + offset;
        break;
    default:
        errno = EINVAL;
        return false;
    }
    if (target < 0) {
        errno = EINVAL;
        return false;
    }
    position_ = static_cast<std::uint64_t>(target);
    return true;
}

bool BufferedFile::Flush() {
    if (!Allowed(context_, FileOp::Flush, path_)) {
        Fail();
        return false;
    }
    return Drain();
}

bool BufferedFile::Close() {
    // Nothing of the file may be left to be written once it is gone.
    bool ok = Drain();
    if (!Allowed(context_, FileOp::Close, path_)) {
        ok = false;
    }
    if (!ok) {
        Fail();
    }
    delete this;
    return ok;
}

HookScope::HookScope(HookContext& context) : previous_(tContext) {
    context.hooks.FOpen = HookOpen;
    context.hooks.FRead = HookRead;
    context.hooks.FWrite = HookWrite;
    context.hooks.FSeek = HookSeek;
    context.hooks.FTell = HookTell;
    context.hooks.FFlush = HookFlush;
    context.hooks.FClose = HookClose;
    context.hooks.Remove = HookRemove;
    context.hooks.Error = HookError;
    context.hooks.Atof = HookAtof;
    tContext = &context;
}

HookScope::~HookScope() {
    tContext = previous_;
}

} // namespace varnoke
