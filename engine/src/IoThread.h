// The run's I/O thread: it writes the buffers that the run's files hand
// it, so that the thread filling them never waits for a system call.
//
// One thread and one queue for every file, so the buffers of one file are
// written in the order they were handed over, and a later buffer's bytes
// win where two overlap. A file waits for its own buffers only where it
// must: to reuse one, and to read, flush or close (see BufferedFile).
// After writing a buffer the thread evicts it from the caches (see
// CacheEvict.h).
//
// The thread starts with the first buffer handed over. Where it cannot be
// started, Submit says so and the file writes the buffer itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace varnoke {

// What one file shares with the I/O thread.
struct IoChannel {
    int fd = -1;
    int pending = 0; // buffers handed over and not yet written; under the thread's lock
    // A buffer of the file could not be written.
    std::atomic<bool> failed{false};
    // Set with `failed`: the run's own record of a failure.
    std::atomic<bool>* runFailed = nullptr;
};

// One buffer handed to the I/O thread: `size` bytes at `data`, to be
// written at `offset` of the channel's file.
struct WriteJob {
    IoChannel* channel = nullptr;
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint64_t offset = 0;
    bool queued = false; // handed over, not yet written; under the thread's lock
    WriteJob* next = nullptr;
};

class IoThread {
public:
    IoThread() = default;
    // Writes what is still queued, then ends the thread.
    ~IoThread();
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    // Queues `job`, which must not be queued already, and starts the thread
    // when it is not running. False when there is no thread (it could not
    // be started): the caller then writes the job itself.
    bool Submit(WriteJob& job) noexcept;
    // Returns once `job` is not queued. (A default std::mutex cannot fail
    // to lock on Linux, so the waits throw nothing.)
    void Wait(const WriteJob& job) noexcept;
    // Returns once no job of `channel` is queued.
    void WaitIdle(const IoChannel& channel) noexcept;

private:
    void Loop();

    std::mutex mutex_;
    std::condition_variable work_; // the thread waits here for jobs
    std::condition_variable done_; // the files wait here for their jobs
    WriteJob* head_ = nullptr;
    WriteJob* tail_ = nullptr;
    bool stopping_ = false;
    bool unavailable_ = false; // the thread could not be started
    std::thread thread_;
};

} // namespace varnoke
