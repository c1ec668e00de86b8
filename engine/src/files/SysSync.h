// The lock and the condition the run's threads share their queues with.
//
// One implementation for each system, in posix/ and win32/, chosen by the
// build. On Windows they are the system's slim reader/writer lock and
// condition variable, which wait in the process itself; the thread library
// of the MinGW runtime behind std::mutex and std::condition_variable asks
// the kernel (under Wine: the Wine server) for events and semaphores at
// each wait and at each wake-up that finds a waiter, which costs the run's
// busiest thread more than the work it waits for.
//
// Mutex meets the standard's Lockable, so std::lock_guard and
// std::unique_lock take it. Neither fails: a default lock cannot fail to
// lock on either system.
#pragma once

#include <cstddef>
#include <mutex>

namespace varnoke::sys {

class Mutex {
public:
    Mutex() noexcept;
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

private:
    friend class Condition;
    // Room for the system's lock, which lives here and never moves.
    alignas(void*) unsigned char lock_[48];
};

class Condition {
public:
    Condition() noexcept;
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // Lets go of `lock`'s mutex, which this thread holds, until woken (or,
    // rarely, without a cause: callers check what they wait for), then
    // takes it back.
    void wait(std::unique_lock<Mutex>& lock) noexcept;
    template <typename Ready> void wait(std::unique_lock<Mutex>& lock, Ready ready) {
        while (!ready()) {
            wait(lock);
        }
    }
    void notify_one() noexcept;
    void notify_all() noexcept;

private:
    alignas(void*) unsigned char condition_[56];
};

} // namespace varnoke::sys
