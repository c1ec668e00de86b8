// Counting how a run's threads spend it (RunOptions::timings): each thread
// that counts has a clock of its own, found through a thread-local pointer,
// and the places where threads wait for each other or write a file add to
// it. Where the run does not count, the pointer is null and each such place
// costs a test of it.
#pragma once

#include <array>
#include <chrono>

#include <varnoke/engine.h>

#include "files/SysFile.h"

namespace varnoke {

// One thread's figures, on a cache line of its own: the threads count at
// the same time.
struct alignas(64) ThreadClock {
    ThreadTiming timing;
    bool used = false; // the thread ran
};

// The most parsers a run has.
inline constexpr int kMaxParsers = 6;

// The clocks of one run's threads: the calling thread, the parsers, the
// point writer and the I/O thread.
class RunClocks {
public:
    explicit RunClocks(bool counting) noexcept : counting_(counting) {}
    // The clock of `thread` (of parser `index`); null when the run does
    // not count.
    ThreadClock* Of(RunThread thread, int index = 0) noexcept;
    // The figures of the threads that ran, the calling thread first.
    void Report(RunTimings& timings) const;

private:
    bool counting_;
    std::array<ThreadClock, 3 + kMaxParsers> clocks_{};
};

// The clock of the calling thread; null when it does not count.
ThreadClock* CurrentClock() noexcept;

// Makes `clock` the calling thread's, for as long as the scope lives, and
// adds the scope's time to it. Does nothing with a null clock.
class ClockScope {
public:
    explicit ClockScope(ThreadClock* clock) noexcept;
    ~ClockScope();
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;

private:
    ThreadClock* clock_;
    ThreadClock* previous_;
    std::chrono::steady_clock::time_point start_;
    double cpuStart_ = 0;
};

// Adds the time of its scope to the calling thread's clock: as a wait, or
// as time spent writing.
class TimedSpan {
public:
    enum class Kind { Wait, Write };
    explicit TimedSpan(Kind kind) noexcept : clock_(CurrentClock()), kind_(kind) {
        if (clock_ != nullptr) {
            start_ = std::chrono::steady_clock::now();
        }
    }
    ~TimedSpan() {
        if (clock_ != nullptr) {
            Add();
        }
    }
    TimedSpan(const TimedSpan&) = delete;
    TimedSpan& operator=(const TimedSpan&) = delete;

private:
    void Add() noexcept;

    ThreadClock* clock_;
    Kind kind_;
    std::chrono::steady_clock::time_point start_;
};

// sys::WriteFully, its time counted as time spent writing.
inline bool TimedWrite(sys::NativeFile file, const char* data, std::size_t size,
                       std::uint64_t offset) {
    const TimedSpan writing(TimedSpan::Kind::Write);
    return sys::WriteFully(file, data, size, offset);
}

} // namespace varnoke
