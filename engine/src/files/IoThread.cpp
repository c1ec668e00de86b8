#include "files/IoThread.h"

#include "files/SysFile.h"
#include "files/ThreadClock.h"

namespace varnoke {

IoThread::~IoThread() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
    // Without a thread, what is still queued is written here.
    while (HelpOne()) {
    }
}

bool IoThread::Submit(WriteJob& job) noexcept {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        if (useThread_ && !thread_.joinable()) {
            if (unavailable_) {
                return false;
            }
            try {
                thread_ = std::thread(&IoThread::Loop, this);
            } catch (...) {
                // std::system_error, or std::bad_alloc for the thread's
                // state. No more tries: every buffer is written in place.
                unavailable_ = true;
                return false;
            }
        }
        job.queued = true;
        job.next = nullptr;
        ++job.channel->pending;
        if (tail_ != nullptr) {
            tail_->next = &job;
        } else {
            head_ = &job;
        }
        tail_ = &job;
        wake = thread_.joinable();
    }
    if (wake) {
        work_.notify_one();
    }
    return true;
}

WriteJob* IoThread::TakeLocked(const IoChannel* channel) {
    WriteJob* previous = nullptr;
    for (WriteJob* job = head_; job != nullptr; previous = job, job = job->next) {
        // A file's jobs are queued in its order, so the first one found of
        // a file that is not busy is its oldest.
        if (job->channel->busy || (channel != nullptr && job->channel != channel)) {
            continue;
        }
        (previous != nullptr ? previous->next : head_) = job->next;
        if (tail_ == job) {
            tail_ = previous;
        }
        job->channel->busy = true;
        return job;
    }
    return nullptr;
}

void IoThread::Write(WriteJob& job) {
    IoChannel& channel = *job.channel;
    // A file that failed once is not written further.
    const bool written = !channel.failed.load(std::memory_order_relaxed) &&
                         TimedWrite(channel.fd, job.data, job.size, job.offset);
    if (!written) {
        channel.failed.store(true);
        if (channel.runFailed != nullptr) {
            channel.runFailed->store(true);
        }
        return;
    }
    // On its way to the disk from now, so that the flush before the set is
    // named has little left to wait for: a span at a time, as the file's
    // buffers follow each other, so that the disk is given long writes.
    const std::uint64_t end = job.offset + job.size;
    if (job.offset != channel.unstartedTo) {
        StartWriteBack(channel);
        channel.unstartedFrom = job.offset;
    }
    channel.unstartedTo = end;
    if (channel.unstartedTo - channel.unstartedFrom >= kWriteBackSpan) {
        StartWriteBack(channel);
    }
}

void IoThread::StartWriteBack(IoChannel& channel) {
    if (channel.unstartedTo > channel.unstartedFrom) {
        const TimedSpan starting(TimedSpan::Kind::Write);
        sys::StartWriteBack(channel.fd, channel.unstartedFrom,
                            static_cast<std::size_t>(channel.unstartedTo - channel.unstartedFrom));
    }
    channel.unstartedFrom = channel.unstartedTo;
}

void IoThread::WriteTaken(std::unique_lock<sys::Mutex>& lock, WriteJob& job) {
    lock.unlock();
    Write(job);
    lock.lock();
    job.queued = false;
    job.channel->busy = false;
    --job.channel->pending;
    done_.notify_all();
    // A job of the same file may be startable now, or the thread may be
    // waiting to stop.
    if ((head_ != nullptr || stopping_) && thread_.joinable()) {
        work_.notify_one();
    }
}

template <typename Written> void IoThread::WaitFor(IoChannel& channel, Written written) {
    std::unique_lock lock(mutex_);
    while (!written()) {
        // The file's oldest job, when no thread is writing one of its jobs:
        // written here rather than waited for.
        WriteJob* job = TakeLocked(&channel);
        if (job == nullptr) {
            const TimedSpan waiting(TimedSpan::Kind::Wait);
            done_.wait(lock);
            continue;
        }
        WriteTaken(lock, *job);
    }
}

void IoThread::Wait(WriteJob& job) noexcept {
    WaitFor(*job.channel, [&job] { return !job.queued; });
}

void IoThread::WaitIdle(IoChannel& channel) noexcept {
    WaitFor(channel, [&channel] { return channel.pending == 0; });
}

bool IoThread::HelpOne() noexcept {
    std::unique_lock lock(mutex_);
    WriteJob* job = TakeLocked(nullptr);
    if (job == nullptr) {
        return false;
    }
    WriteTaken(lock, *job);
    return true;
}

void IoThread::Loop() {
    const ClockScope clock(clock_);
    std::unique_lock lock(mutex_);
    for (;;) {
        WriteJob* job = TakeLocked(nullptr);
        const auto over = [this] { return stopping_ && head_ == nullptr; };
        if (job == nullptr && !over()) {
            const TimedSpan waiting(TimedSpan::Kind::Wait);
            work_.wait(lock, [&] {
                job = TakeLocked(nullptr);
                return job != nullptr || over();
            });
        }
        if (job == nullptr) {
            return; // stopping, and nothing is left to write
        }
        WriteTaken(lock, *job);
    }
}

} // namespace varnoke
