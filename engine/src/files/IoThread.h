// The run's I/O: the buffers that the run's files hand over are written by
// the run's I/O thread, or, where the run has none, by the run's own threads
// at times they would otherwise wait (HelpOne), so that the thread filling
// them seldom waits for a system call.
//
// One queue for every file. The buffers of one file are written one at a
// time, in the order they were handed over, so a later buffer's bytes win
// where two overlap; buffers of different files may be written at once. A
// file waits for its own buffers only where it must: to reuse one, and to
// read, flush or close (see BufferedFile); a buffer that no thread has
// started by then it writes itself. A written buffer is left in the
// caches: the I/O thread is the one the run waits for, and flushing the
// lines would cost it more than taking them back costs the thread that
// fills the buffer, which has time to spare. What a file's buffers wrote is
// started on its way from the system's cache to the disk every 4 MiB
// (sys::StartWriteBack), so that the disk writes while the run goes on and
// the flush before the set is named (see OutputSet) waits for little more
// than the last spans. (Started a buffer at a time, 256 KiB, the disk is
// given shorter writes and the I/O thread waits on it more often: the
// million-point run on a disk took a fifth longer.)
//
// The thread starts with the first buffer handed over, unless the run said
// it wants none. Where it cannot be started, Submit says so and the file
// writes the buffer itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "files/SysFile.h"
#include "files/SysSync.h"

namespace varnoke {

struct ThreadClock;

// What one file shares with the I/O thread.
struct IoChannel {
    sys::NativeFile fd = sys::kNoFile;
    int pending = 0;   // buffers handed over and not yet written; under the queue's lock
    bool busy = false; // a thread is writing one of them; under the queue's lock
    // A buffer of the file could not be written.
    std::atomic<bool> failed{false};
    // Set with `failed`: the run's own record of a failure.
    std::atomic<bool>* runFailed = nullptr;
    // The span written since its write-back was last started; touched only
    // by the thread writing one of the file's buffers.
    std::uint64_t unstartedFrom = 0;
    std::uint64_t unstartedTo = 0;
};

// One buffer handed to the I/O thread: `size` bytes at `data`, to be
// written at `offset` of the channel's file.
struct WriteJob {
    IoChannel* channel = nullptr;
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint64_t offset = 0;
    bool queued = false; // handed over, not yet written; under the queue's lock
    WriteJob* next = nullptr;
};

class IoThread {
public:
    IoThread() = default;
    // Writes what is still queued, then ends the thread.
    ~IoThread();
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    // Whether jobs start the thread (the default). Without it, jobs are
    // written by HelpOne and by their own files. Set before the first job.
    void UseThread(bool use) noexcept { useThread_ = use; }
    // The clock the thread counts its time on (see ThreadClock.h), or none.
    // Set before the first job.
    void CountWith(ThreadClock* clock) noexcept { clock_ = clock; }

    // Queues `job`, which must not be queued already, and starts the thread
    // when it is wanted and not running. False when the thread is wanted but
    // could not be started: the caller then writes the job itself.
    bool Submit(WriteJob& job) noexcept;
    // Returns once `job` is written, which it writes on this thread when no
    // other has started it. Called by the thread that fills the job's
    // buffer. (The queue's lock cannot fail, so the waits throw
    // nothing.)
    void Wait(WriteJob& job) noexcept;
    // Returns once every job of `channel` is written, the way Wait does.
    void WaitIdle(IoChannel& channel) noexcept;
    // Writes one queued job on this thread, for a thread that has nothing
    // else to do; false when no job could be taken.
    bool HelpOne() noexcept;

private:
    void Loop();
    // The first queued job that may be started now (no other job of its
    // file is being written), of `channel` only unless it is null; taken
    // off the queue, its file marked busy. Under the lock.
    WriteJob* TakeLocked(const IoChannel* channel);
    // Writes `job`, and starts the write-back of what the file's buffers
    // wrote once it makes a span of kWriteBackSpan, or once a buffer lands
    // elsewhere in the file.
    static void Write(WriteJob& job);
    // Starts the write-back of the channel's unstarted span.
    static void StartWriteBack(IoChannel& channel);
    static constexpr std::uint64_t kWriteBackSpan = std::uint64_t{4} << 20;
    // Writes `job`, taken with TakeLocked, with `lock` let go meanwhile;
    // then marks it written and tells those waiting.
    void WriteTaken(std::unique_lock<sys::Mutex>& lock, WriteJob& job);
    // Returns once `written` says so, writing `channel`'s jobs here.
    template <typename Written> void WaitFor(IoChannel& channel, Written written);

    sys::Mutex mutex_;
    sys::Condition work_; // the thread waits here for jobs
    sys::Condition done_; // the files wait here for their jobs
    bool useThread_ = true;
    WriteJob* head_ = nullptr;
    WriteJob* tail_ = nullptr;
    bool stopping_ = false;
    bool unavailable_ = false; // the thread could not be started
    ThreadClock* clock_ = nullptr;
    std::thread thread_;
};

} // namespace varnoke
