/*
 * Circulates pointers to the batches between two first-in, first-out queues under one mutex; both
 * sides wait on the same condition variable, so each change notifies all waiters.
 */
#include "BatchQueue.h"

namespace varnoke {

BatchQueue::BatchQueue(std::size_t batches, std::size_t recordsPerBatch, std::size_t recordLength)
    : batches_(batches) {
    for (Batch& batch : batches_) {
        batch.records.resize(recordsPerBatch * recordLength);
        batch.coordinates.resize(recordsPerBatch * 2);
        // The pointers stay valid because batches_ is not resized after this.
        empty_.push_back(&batch);
    }
}

Batch* BatchQueue::TakeEmpty() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return cancelled_ || !empty_.empty(); });
    // Cancelling wins even while empty batches remain.
    if (cancelled_) {
        return nullptr;
    }
    Batch* batch = empty_.front();
    empty_.pop_front();
    batch->count = 0;
    return batch;
}

void BatchQueue::PutFull(Batch* batch) {
    {
        std::lock_guard lock(mutex_);
        full_.push_back(batch);
    }
    changed_.notify_all();
}

void BatchQueue::Finish() {
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    changed_.notify_all();
}

Batch* BatchQueue::TakeFull() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_ || !full_.empty(); });
    // Tests the queue rather than finished_, so batches put in before Finish are still handed out.
    if (full_.empty()) {
        return nullptr;
    }
    Batch* batch = full_.front();
    full_.pop_front();
    return batch;
}

void BatchQueue::PutEmpty(Batch* batch) {
    {
        std::lock_guard lock(mutex_);
        empty_.push_back(batch);
    }
    changed_.notify_all();
}

// Ends only the wait in TakeEmpty; TakeFull still waits for a batch or Finish.
void BatchQueue::Cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

} // namespace varnoke
