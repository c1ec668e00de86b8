// The benchmark's processor control: a fixed amount of the kind of work the
// converter does on a processor, without any file or system call while it
// works. As in the converter, makers turn numbers into text and back and
// lay out 537-byte records in batches of 512 KB, and hand the batches to
// one copier, which copies them into 256 KiB buffers, as the converter's
// table writer appends a batch's records to the table's buffers. With one
// thread, that thread does both. The POINTS records are shared out evenly
// between the makers.
//
// Timed beside the converter in one sitting, it shows how fast the machine
// runs such work at that time, hand-overs between processors included:
// where its runs spread as widely as the converter's, the spread is the
// machine's, not the converter's. Before the work it also times a round
// trip between two of its threads (a maker and the copier, each waiting for
// the other's write to one shared word): what one hand-over of a cache line
// between the processors they run on costs at the time.
//
// usage: varnoke-bench-cpu [--threads N] POINTS
//
// It prints the round trip and a checksum of what it read back (so that no
// compiler can leave the work out) and, with VARNOKE_THREAD_TIMES set, how
// each thread spent the run, in varnoke-convert's format.
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/ThreadCpuTime.h"
#include "ThreadTimes.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kRecordLength = 537;
constexpr std::size_t kBatchRecords = (std::size_t{512} << 10) / kRecordLength;
constexpr std::size_t kBufferBytes = std::size_t{256} << 10;
constexpr int kRoundTrips = 5000;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Batch {
    std::vector<char> records = std::vector<char>(kBatchRecords * kRecordLength);
    std::size_t count = 0;
    bool last = false; // the maker's last batch
};

struct ThreadFigures {
    double seconds = 0;
    double cpu = 0;
    double waited = 0;
    long waits = 0;
};

// The batches between the makers and the copier: empty ones back to the
// makers, full ones on to the copier, two for each maker.
class Hand {
public:
    explicit Hand(int makers) : pool_(static_cast<std::size_t>(2 * makers)) {
        for (Batch& batch : pool_) {
            empty_.push_back(&batch);
        }
    }
    Batch* TakeEmpty(ThreadFigures& figures) { return Take(empty_, figures); }
    Batch* TakeFull(ThreadFigures& figures) { return Take(full_, figures); }
    void PutFull(Batch* batch) { Put(full_, batch); }
    void PutEmpty(Batch* batch) { Put(empty_, batch); }

private:
    Batch* Take(std::deque<Batch*>& from, ThreadFigures& figures) {
        std::unique_lock lock(mutex_);
        if (from.empty()) {
            const auto started = Clock::now();
            changed_.wait(lock, [&] { return !from.empty(); });
            figures.waited += Seconds(started);
            ++figures.waits;
        }
        Batch* batch = from.front();
        from.pop_front();
        return batch;
    }
    void Put(std::deque<Batch*>& to, Batch* batch) {
        {
            const std::lock_guard lock(mutex_);
            to.push_back(batch);
        }
        changed_.notify_all();
    }

    std::vector<Batch> pool_;
    std::deque<Batch*> empty_;
    std::deque<Batch*> full_;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Park and Miller's generator, as the benchmark's table generator uses.
std::uint64_t Next(std::uint64_t& state) {
    state = state * 16807 % 2147483647;
    return state;
}

// Right-aligns `text` in `width` bytes at `out`, blanks before it.
void StoreRight(const char* text, std::size_t length, std::size_t width, char* out) {
    length = std::min(length, width);
    std::memset(out, ' ', width - length);
    std::memcpy(out + (width - length), text, length);
}

// Makes the record of point `id` at `record`: a line of its four number
// cells written and read back, then the record's columns (ID 18 wide, a
// name 250 wide, DEPTH 18 wide with eight decimals, a remark 250 wide).
std::uint64_t MakeRecord(long id, std::uint64_t& state, char* record) {
    static const char kNames[] = "spring well borehole pit source marsh fen bog";
    char line[160];
    char field[64];
    const double east = (static_cast<double>(Next(state) % 2150000000) - 600000000.0) / 1000.0;
    const double north = (static_cast<double>(Next(state) % 900000000) - 100000000.0) / 100.0;
    const double depth = static_cast<double>(Next(state) % 2500000) / 1000.0;
    char* p = line;
    char* const end = line + sizeof line;
    p = std::to_chars(p, end, id).ptr;
    *p++ = '\t';
    p = std::to_chars(p, end, east, std::chars_format::fixed, 3).ptr;
    *p++ = '\t';
    p = std::to_chars(p, end, north, std::chars_format::fixed, 2).ptr;
    *p++ = '\t';
    p = std::to_chars(p, end, depth, std::chars_format::fixed, 3).ptr;
    const std::size_t length = static_cast<std::size_t>(p - line);

    std::array<double, 4> values{};
    const char* cell = line;
    const char* const stop = line + length;
    for (double& value : values) {
        const void* tab = std::memchr(cell, '\t', static_cast<std::size_t>(stop - cell));
        const char* cellEnd = tab != nullptr ? static_cast<const char*>(tab) : stop;
        std::from_chars(cell, cellEnd, value);
        cell = cellEnd + 1;
    }

    record[0] = ' ';
    const std::size_t idLength =
        static_cast<std::size_t>(std::to_chars(field, field + sizeof field, id).ptr - field);
    StoreRight(field, idLength, 18, record + 1);
    const std::size_t nameLength = 6 + static_cast<std::size_t>(id % 24);
    std::memcpy(record + 19, kNames, nameLength);
    std::memset(record + 19 + nameLength, ' ', 250 - nameLength);
    const std::size_t depthLength = static_cast<std::size_t>(
        std::to_chars(field, field + sizeof field, values[3], std::chars_format::fixed, 8).ptr -
        field);
    StoreRight(field, depthLength, 18, record + 269);
    const std::size_t remark = std::min<std::size_t>(length, 250);
    std::memcpy(record + 287, line, remark);
    std::memset(record + 287 + remark, ' ', 250 - remark);
    return static_cast<std::uint64_t>(values[1] * 1000.0) ^
           static_cast<std::uint64_t>(values[2] * 100.0);
}

// The copier's side: appends a batch's records to the buffers, as the
// table writer appends them to the table's, and reads a byte of each line.
class Buffers {
public:
    std::uint64_t Append(const Batch& batch) {
        std::uint64_t sum = 0;
        const char* data = batch.records.data();
        std::size_t left = batch.count * kRecordLength;
        while (left > 0) {
            const std::size_t part = std::min(left, kBufferBytes - used_);
            char* to = buffers_[current_].data() + used_;
            std::memcpy(to, data, part);
            for (std::size_t i = 0; i < part; i += 64) {
                sum += static_cast<unsigned char>(to[i]);
            }
            data += part;
            left -= part;
            used_ += part;
            if (used_ == kBufferBytes) {
                current_ = (current_ + 1) % buffers_.size();
                used_ = 0;
            }
        }
        return sum;
    }

private:
    std::array<std::vector<char>, 4> buffers_{
        std::vector<char>(kBufferBytes), std::vector<char>(kBufferBytes),
        std::vector<char>(kBufferBytes), std::vector<char>(kBufferBytes)};
    std::size_t current_ = 0;
    std::size_t used_ = 0;
};

// A thread's time from its making to `Stop`, on the clock and on a processor.
class Stopwatch {
public:
    void Stop(ThreadFigures& figures) const {
        figures.cpu = varnoke::ThreadCpuSeconds() - cpu_;
        figures.seconds = Seconds(started_);
    }

private:
    Clock::time_point started_ = Clock::now();
    double cpu_ = varnoke::ThreadCpuSeconds();
};

// Fills `batch` with the records that follow the `made` of `count` a maker
// has made from point `first` + 1 on, a batch at most.
void FillBatch(Batch& batch, long first, long made, long count, std::uint64_t& state,
               std::uint64_t& checksum) {
    batch.count = std::min<std::size_t>(kBatchRecords, static_cast<std::size_t>(count - made));
    for (std::size_t r = 0; r < batch.count; ++r) {
        checksum = checksum * 31 + MakeRecord(first + made + static_cast<long>(r) + 1, state,
                                              batch.records.data() + r * kRecordLength);
    }
}

// The first state of the generator for the maker that starts at `first`.
std::uint64_t FirstState(long first) {
    return static_cast<std::uint64_t>(first) % 2147483646 + 1;
}

void Make(long first, long count, Hand& hand, std::uint64_t& checksum, ThreadFigures& figures) {
    const Stopwatch watch;
    std::uint64_t state = FirstState(first);
    long made = 0;
    do {
        Batch* batch = hand.TakeEmpty(figures);
        FillBatch(*batch, first, made, count, state, checksum);
        made += static_cast<long>(batch->count);
        batch->last = made == count;
        hand.PutFull(batch);
    } while (made < count);
    watch.Stop(figures);
}

void Copy(int makers, Hand& hand, std::uint64_t& checksum, ThreadFigures& figures) {
    const Stopwatch watch;
    Buffers buffers;
    for (int ended = 0; ended < makers;) {
        Batch* batch = hand.TakeFull(figures);
        checksum += buffers.Append(*batch);
        ended += batch->last ? 1 : 0;
        hand.PutEmpty(batch);
    }
    watch.Stop(figures);
}

// Gives the processor up now and then while spinning, for when both threads
// share one.
void YieldNowAndThen(int& spins) {
    if (++spins == 4096) {
        spins = 0;
        std::this_thread::yield();
    }
}

// Nanoseconds for one round trip of a word between two threads: the fastest
// of a few blocks of them, as the first may find both threads still on one
// processor, before the system has moved one of them.
double RoundTrip() {
    constexpr int kBlocks = 4;
    alignas(64) std::atomic<long> word{0};
    std::thread other([&word] {
        for (long i = 0; i < kBlocks * kRoundTrips; ++i) {
            for (int spins = 0; word.load(std::memory_order_acquire) != 2 * i + 1;) {
                YieldNowAndThen(spins);
            }
            word.store(2 * i + 2, std::memory_order_release);
        }
    });
    double fastest = 0;
    for (long block = 0; block < kBlocks; ++block) {
        const auto started = Clock::now();
        for (long i = block * kRoundTrips; i < (block + 1) * kRoundTrips; ++i) {
            word.store(2 * i + 1, std::memory_order_release);
            for (int spins = 0; word.load(std::memory_order_acquire) != 2 * i + 2;) {
                YieldNowAndThen(spins);
            }
        }
        const double seconds = Seconds(started);
        fastest = block == 0 ? seconds : std::min(fastest, seconds);
    }
    other.join();
    return fastest / kRoundTrips * 1e9;
}

bool ReadNumber(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

void PrintFigures(const char* name, const ThreadFigures& figures) {
    std::fprintf(stderr,
                 "thread times: %s seconds=%.4f cpu=%.4f waited=%.4f waits=%ld writing=0.0000\n",
                 name, figures.seconds, figures.cpu, figures.waited, figures.waits);
}

} // namespace

int main(int argc, char** argv) {
    long threads = 1;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
        if (!ReadNumber(argv[2], 1, 64, threads)) {
            std::cerr << "varnoke-bench-cpu: --threads takes a whole number from 1 to 64\n";
            return 2;
        }
        first = 3;
    }
    long points = 0;
    if (argc - first != 1) {
        std::cerr << "usage: varnoke-bench-cpu [--threads N] POINTS\n";
        return 2;
    }
    if (!ReadNumber(argv[first], 1, 999999999, points)) {
        std::cerr << "varnoke-bench-cpu: POINTS is a whole number from 1 to 999999999\n";
        return 2;
    }
    // The round trip only where there are two threads to take it.
    const double roundTrip = threads > 1 ? RoundTrip() : 0.0;

    const int makers = threads > 1 ? static_cast<int>(threads - 1) : 1;
    Hand hand(makers);
    std::vector<ThreadFigures> figures(static_cast<std::size_t>(makers) + 1);
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(makers) + 1);
    if (threads == 1) {
        // Make a batch, copy it, and so on, on this one thread.
        const Stopwatch watch;
        std::uint64_t state = FirstState(0);
        Buffers buffers;
        Batch batch;
        for (long made = 0; made < points; made += static_cast<long>(batch.count)) {
            FillBatch(batch, 0, made, points, state, sums[0]);
            sums[1] += buffers.Append(batch);
        }
        watch.Stop(figures[0]);
    } else {
        std::vector<std::thread> workers;
        long start = 0;
        for (int m = 0; m < makers; ++m) {
            const long count = points / makers + (m < points % makers ? 1 : 0);
            workers.emplace_back(Make, start, count, std::ref(hand),
                                 std::ref(sums[static_cast<std::size_t>(m)]),
                                 std::ref(figures[static_cast<std::size_t>(m)]));
            start += count;
        }
        Copy(makers, hand, sums.back(), figures.back());
        for (std::thread& worker : workers) {
            worker.join();
        }
    }
    std::uint64_t checksum = 0;
    for (const std::uint64_t sum : sums) {
        checksum ^= sum;
    }
    std::printf("round trip: %.0f ns\nchecksum: %llu\n", roundTrip,
                static_cast<unsigned long long>(checksum));
    if (varnoke::cli::ThreadTimesWanted()) {
        if (threads == 1) {
            PrintFigures("maker-copier", figures[0]);
        } else {
            for (int m = 0; m < makers; ++m) {
                const std::string name = "maker-" + std::to_string(m + 1);
                PrintFigures(name.c_str(), figures[static_cast<std::size_t>(m)]);
            }
            PrintFigures("copier", figures.back());
        }
    }
    return 0;
}
