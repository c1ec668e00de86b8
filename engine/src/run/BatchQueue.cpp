/*
 * Moves pointers to a fixed set of batches between an empty list and a full list, under one mutex
 * and one condition that both sides wait on. A parser takes an empty batch, numbers and fills it,
 * and hands it over. A writer looks up the number it needs next, so a batch arriving early stays
 * in the full list until its turn. Finish and Cancel end the waiting.
 */
#include "run/BatchQueue.h"

#include <algorithm>

#include "files/ThreadClock.h"

namespace varnoke {

BatchQueue::BatchQueue(std::size_t batches, std::size_t recordsPerBatch, std::size_t recordLength,
                       int writers)
    : batches_(batches), next_(static_cast<std::size_t>(writers), 0), writers_(writers) {
    full_.reserve(batches);
    for (Batch& batch : batches_) {
        batch.records.resize(recordsPerBatch * recordLength);
        batch.coordinates.resize(recordsPerBatch * 2);
        // The lists hold pointers into batches_, which must therefore never be resized.
        empty_.push_back(&batch);
    }
}

template <typename Ready>
void BatchQueue::WaitUntil(std::unique_lock<sys::Mutex>& lock, Ready ready) {
    while (!ready()) {
        if (work_) {
            lock.unlock();
            const bool worked = work_();
            lock.lock();
            // What was handed over while the lock was let go woke nobody:
            // looked at again before waiting.
            if (worked || ready()) {
                continue;
            }
        }
        const TimedSpan waiting(TimedSpan::Kind::Wait);
        // May wake for a change that concerns another thread, so the loop tests `ready` again.
        changed_.wait(lock);
    }
}

Batch* BatchQueue::TakeEmpty() {
    std::unique_lock lock(mutex_);
    WaitUntil(lock, [this] { return cancelled_ || !empty_.empty(); });
    if (cancelled_) {
        return nullptr;
    }
    Batch* batch = empty_.front();
    empty_.pop_front();
    batch->count = 0;
    batch->end = BatchEnd{};
    return batch;
}

void BatchQueue::PutFull(Batch* batch) {
    {
        std::lock_guard lock(mutex_);
        batch->holders = writers_;
        full_.push_back(batch);
    }
    // Parsers and writers share the condition: waking a single thread could pick one that still
    // cannot go on.
    changed_.notify_all();
}

void BatchQueue::PutUnused(Batch* batch) {
    {
        std::lock_guard lock(mutex_);
        empty_.push_back(batch);
    }
    changed_.notify_all();
}

void BatchQueue::Finish(std::uint64_t count) {
    {
        std::lock_guard lock(mutex_);
        // The lowest count stands: after Finish(5), a Finish(7) changes nothing.
        count_ = std::min(count_, count);
    }
    changed_.notify_all();
}

Batch* BatchQueue::TakeFull(int writer) {
    std::unique_lock lock(mutex_);
    std::uint64_t& next = next_[static_cast<std::size_t>(writer)];
    Batch* found = nullptr;
    WaitUntil(lock, [&] {
        if (cancelled_ || next >= count_) {
            return true;
        }
        for (Batch* batch : full_) {
            if (batch->sequence == next) {
                // It stays in full_, as the other writer may still have to find it.
                found = batch;
                return true;
            }
        }
        return false;
    });
    if (cancelled_ || found == nullptr) {
        return nullptr;
    }
    ++next;
    return found;
}

std::size_t BatchQueue::Queued(int writer) {
    const std::lock_guard lock(mutex_);
    const std::uint64_t next = next_[static_cast<std::size_t>(writer)];
    // With next at 3 and batches 2, 4 and 5 in full_, this gives 2.
    return static_cast<std::size_t>(
        std::count_if(full_.begin(), full_.end(),
                      [next](const Batch* batch) { return batch->sequence >= next; }));
}

void BatchQueue::PutEmpty(Batch* batch) {
    {
        std::lock_guard lock(mutex_);
        // With two writers, the first only lowers holders to 1; the second frees the batch.
        if (--batch->holders > 0) {
            return;
        }
        std::erase(full_, batch);
        empty_.push_back(batch);
    }
    changed_.notify_all();
}

void BatchQueue::Cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

} // namespace varnoke
