/*
 * Writes buffers in the background for the threads that fill them. Submit appends a job to a list
 * linked through the jobs themselves, Loop takes jobs from its head, and Wait and WaitIdle block
 * until a job or a whole channel is done. One mutex guards the list, the `queued` flags and the
 * `pending` counts. A job and its bytes must stay in place until one of the waits has returned.
 */
#include "IoThread.h"

#include <system_error>

#include "CacheEvict.h"
#include "FileOps.h"

namespace varnoke {

IoThread::~IoThread() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so that Loop cannot miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool IoThread::Submit(WriteJob& job) noexcept {
    try {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) {
            if (unavailable_) {
                return false;
            }
            try {
                // Loop begins by taking the mutex held here, so the new thread first looks at the
                // list when this job is in it.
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
    } catch (const std::system_error&) {
        return false; // the lock could not be taken: written in place
    }
    work_.notify_one();
    return true;
}

void IoThread::Wait(const WriteJob& job) noexcept {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&job] { return !job.queued; });
}

void IoThread::WaitIdle(const IoChannel& channel) noexcept {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&channel] { return channel.pending == 0; });
}

void IoThread::Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return head_ != nullptr || stopping_; });
        WriteJob* job = head_;
        if (job == nullptr) {
            return; // stopping, and nothing is left to write
        }
        head_ = job->next;
        if (head_ == nullptr) {
            tail_ = nullptr;
        }
        IoChannel& channel = *job->channel;
        // The job is off the list but still counts as queued and pending, so others can submit
        // during the write while its owner keeps waiting.
        lock.unlock();

        // A file that failed once is not written further.
        const bool written = !channel.failed.load(std::memory_order_relaxed) &&
                             WriteFully(channel.fd, job->data, job->size, job->offset);
        EvictFromCaches(job->data, job->size);
        if (!written) {
            channel.failed.store(true);
            if (channel.runFailed != nullptr) {
                channel.runFailed->store(true);
            }
        }

        lock.lock();
        job->queued = false;
        --channel.pending;
        // Waiters for different jobs and channels share `done_`; waking just one could pick a
        // waiter whose condition is still false.
        done_.notify_all();
    }
}

} // namespace varnoke
