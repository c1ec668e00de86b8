// The queue between the parsers and the writers. Without an I/O thread a
// waiting writer writes buffers with the queue's lock let go: a batch handed
// over meanwhile is taken once that work is done, never slept past.
#include <chrono>
#include <future>

#include <gtest/gtest.h>

#include "run/BatchQueue.h"

namespace varnoke::test {
namespace {

TEST(BatchQueue, ABatchHandedOverWhileTheWriterWorksIsTaken) {
    BatchQueue queue(2, 1, 8, 1);
    Batch* batch = queue.TakeEmpty();
    ASSERT_NE(batch, nullptr);
    batch->sequence = 0;
    bool handed = false;
    // The parser hands the batch over while the writer works, and then
    // there is no work left.
    queue.SetWorkWhileWaiting([&] {
        if (!handed) {
            handed = true;
            queue.PutFull(batch);
        }
        return false;
    });
    std::future<Batch*> taken = std::async(std::launch::async, [&] { return queue.TakeFull(0); });
    const bool ready = taken.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!ready) {
        queue.Cancel(); // lets the writer go, so that the test ends
    }
    EXPECT_TRUE(ready) << "the writer slept past the batch handed over";
    EXPECT_EQ(taken.get(), ready ? batch : nullptr);
}

} // namespace
} // namespace varnoke::test
