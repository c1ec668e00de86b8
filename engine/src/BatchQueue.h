// Hands batches of converted records from the thread that reads and parses
// the input to the thread that writes them through the shapefile library, so
// that parsing and writing overlap. A fixed set of batches circulates, which
// bounds the memory in flight.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace varnoke {

struct Batch {
    std::vector<char> records;       // `count` table records, back to back
    std::vector<double> coordinates; // x and y of each record
    std::size_t count = 0;
};

class BatchQueue {
public:
    BatchQueue(std::size_t batches, std::size_t recordsPerBatch, std::size_t recordLength);

    // The reading side: an empty batch to fill, or null once the writing
    // side has given up.
    Batch* TakeEmpty();
    void PutFull(Batch* batch);
    // No more full batches will come.
    void Finish();

    // The writing side: the next full batch, or null when the reading side
    // has finished and every batch has been taken.
    Batch* TakeFull();
    void PutEmpty(Batch* batch);
    // Stop the reading side at its next batch.
    void Cancel();

private:
    std::vector<Batch> batches_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch*> empty_;
    std::deque<Batch*> full_;
    bool finished_ = false;
    bool cancelled_ = false;
};

} // namespace varnoke
