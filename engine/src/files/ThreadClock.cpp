/*
 * Measures a thread's elapsed, processor, waiting and writing time. A ClockScope puts a clock in
 * the thread-local pointer, spans opened on that thread meanwhile add to it, and the scope's end
 * adds the totals and restores the previous pointer. No lock guards the figures, so one thread at
 * a time may use a clock, and Report belongs after the scopes have ended.
 */
#include "files/ThreadClock.h"

#include <algorithm>

#include "files/ThreadCpuTime.h"

namespace varnoke {

namespace {

thread_local ThreadClock* tClock = nullptr;

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

ThreadClock* CurrentClock() noexcept {
    return tClock;
}

ClockScope::ClockScope(ThreadClock* clock) noexcept : clock_(clock), previous_(tClock) {
    if (clock_ != nullptr) {
        tClock = clock_;
        clock_->used = true;
        start_ = std::chrono::steady_clock::now();
        cpuStart_ = ThreadCpuSeconds();
    }
}

ClockScope::~ClockScope() {
    if (clock_ != nullptr) {
        // Added, not assigned, so that several scopes in turn on one clock sum up.
        clock_->timing.cpu += ThreadCpuSeconds() - cpuStart_;
        clock_->timing.seconds += SecondsSince(start_);
        tClock = previous_;
    }
}

ThreadClock* RunClocks::Of(RunThread thread, int index) noexcept {
    if (!counting_) {
        return nullptr;
    }
    std::size_t slot = 0;
    switch (thread) {
    case RunThread::TableWriter:
        slot = 0;
        break;
    case RunThread::Parser:
        // With 6 parsers at most, indexes 0 to 5 take slots 1 to 6; an index outside that range
        // shares the nearest one's clock.
        slot = 1 + static_cast<std::size_t>(std::clamp(index, 0, kMaxParsers - 1));
        break;
    case RunThread::PointWriter:
        slot = 1 + kMaxParsers;
        break;
    case RunThread::Io:
        slot = 2 + kMaxParsers;
        break;
    }
    ThreadClock& clock = clocks_[slot];
    clock.timing.thread = thread;
    return &clock;
}

void RunClocks::Report(RunTimings& timings) const {
    timings.threads.clear();
    for (const ThreadClock& clock : clocks_) {
        if (clock.used) {
            timings.threads.push_back(clock.timing);
        }
    }
}

void TimedSpan::Add() noexcept {
    const double seconds = SecondsSince(start_);
    if (kind_ == Kind::Wait) {
        clock_->timing.waited += seconds;
        ++clock_->timing.waits;
    } else {
        clock_->timing.writing += seconds;
    }
}

} // namespace varnoke
