#include "files/FileOps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>

#include "files/ThreadClock.h"

namespace varnoke {

const FileOps& DefaultFileOps() {
    static const FileOps ops;
    return ops;
}

namespace {

bool Allowed(HookContext& context, FileOp op, const std::string& path) {
    if (context.ops == nullptr || !context.ops->allow) {
        return true;
    }
    // The run's writers may ask at the same time; the seam hears one at a
    // time.
    const std::lock_guard lock(context.seam);
    return context.ops->Allows(op, path);
}

// The file behind a handle the hooks handed out; null for a null handle
// (the library passes on a handle whose open failed without looking).
BufferedFile* FileOf(SAFile file) {
    return reinterpret_cast<BufferedFile*>(file);
}

SAFile Open(HookContext* run, const char* path, const char* access) {
    if (run == nullptr || run->set == nullptr) {
        return nullptr;
    }
    HookContext& context = *run;
    // Every file is read and written as bytes: the library asks for the
    // code-page file in text mode, which the hooks do not know.
    const std::optional<SetFile> file = context.set->LibraryFile(path);
    BufferedFile* opened = nullptr;
    if (file && Allowed(context, FileOp::Open, path)) {
        // A name that is not a file of this run is never opened.
        const sys::NativeFile fd =
            access[0] == 'w' ? context.set->Make(*file) : context.set->Descriptor(*file);
        if (fd != sys::kNoFile) {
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

int Remove(HookContext* run, const char* path) {
    // The library removes an old code-page file when it writes none: the
    // run's set then has none, and publishing removes the old one.
    if (run == nullptr || run->set == nullptr || run->set->LibraryFile(path) != SetFile::Cpg) {
        return -1;
    }
    run->set->Drop(SetFile::Cpg);
    return 0;
}

SAOffset HookRead(void* data, SAOffset size, SAOffset count, SAFile file) {
    BufferedFile* buffered = FileOf(file);
    if (buffered == nullptr || size == 0 || count == 0) {
        return 0;
    }
    return buffered->Read(data, size * count) / size;
}

SAOffset Write(const void* data, SAOffset size, SAOffset count, SAFile file) {
    BufferedFile* buffered = FileOf(file);
    // The library writes zero items from a null pointer, for instance the
    // descriptors of a table without columns.
    if (buffered == nullptr || size == 0 || count == 0) {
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
    return buffered != nullptr ? static_cast<SAOffset>(buffered->Tell()) : 0;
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
    std::vector<BufferedFile*>& open = buffered->Context().open;
    if (std::find(open.begin(), open.end(), buffered) == open.end()) {
        return EOF; // closed already
    }
    std::erase(open, buffered);
    return buffered->Close() ? 0 : EOF;
}

void HookError(const char*) {
    // The library's diagnostics never reach the user's terminal; the run
    // learns of every failure from the library's results and from the file
    // operations themselves.
}

double HookAtof(const char* text) {
    return std::strtod(text, nullptr);
}

// The hooks whose signatures differ between the library's versions. From
// 1.6 on, the open and remove hooks take the hooks' user argument, which
// carries the run, and the write hook a const buffer; before, the run is
// found through the thread the library is called on.
#if defined(SHAPELIB_VERSION_NUMBER) && SHAPELIB_VERSION_NUMBER >= 10600
SAFile HookOpen(const char* path, const char* access, void* run) {
    return Open(static_cast<HookContext*>(run), path, access);
}
int HookRemove(const char* path, void* run) {
    return Remove(static_cast<HookContext*>(run), path);
}
SAOffset HookWrite(const void* data, SAOffset size, SAOffset count, SAFile file) {
    return Write(data, size, count, file);
}
void SetRun(SAHooks& hooks, HookContext* run, HookContext*& previous) {
    previous = nullptr;
    hooks.pvUserData = run;
}
void RestoreRun(HookContext&, HookContext*) {}
#else
thread_local HookContext* tContext = nullptr;
SAFile HookOpen(const char* path, const char* access) {
    return Open(tContext, path, access);
}
int HookRemove(const char* path) {
    return Remove(tContext, path);
}
SAOffset HookWrite(void* data, SAOffset size, SAOffset count, SAFile file) {
    return Write(data, size, count, file);
}
void SetRun(SAHooks&, HookContext* run, HookContext*& previous) {
    previous = tContext;
    tContext = run;
}
void RestoreRun(HookContext&, HookContext* previous) {
    tContext = previous;
}
#endif

} // namespace

BufferedFile::BufferedFile(sys::NativeFile fd, std::string path, std::uint64_t size,
                           HookContext& context)
    : path_(std::move(path)), context_(context), size_(size) {
    channel_.fd = fd;
    channel_.runFailed = &context.failed;
    for (Slot& slot : slots_) {
        slot.job.channel = &channel_;
    }
}

BufferedFile* BufferedFile::Over(sys::NativeFile fd, const std::string& path,
                                 HookContext& context) {
    TableIdentity identity;
    if (sys::IdentityOf(fd, identity) != sys::Error::None) {
        return nullptr;
    }
    auto* file = new (std::nothrow) BufferedFile(fd, path, identity.size, context);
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
        char* data = static_cast<char*>(sys::AllocateAligned(4096, kCapacity));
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
    if (!TimedWrite(channel_.fd, job.data, job.size, job.offset)) {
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
        std::size_t got = 0;
        if (sys::ReadAt(channel_.fd, out + done, size - done, position_, got) != sys::Error::None ||
            got == 0) {
            break;
        }
        done += got;
        position_ += got;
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
            !TimedWrite(channel_.fd, static_cast<const char*>(data), size, position_)) {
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
        return false;
    }
    if (target < 0) {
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

HookScope::HookScope(HookContext& context) : context_(context) {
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
    SetRun(context.hooks, &context, previous_);
}

HookScope::~HookScope() {
    RestoreRun(context_, previous_);
}

} // namespace varnoke
