/*
 * Builds Mutex and Condition on slim reader/writer locks and condition variables. The constructors
 * place the native objects in each object's own bytes, and the methods reach them through Native
 * and NativeCondition. The lock is only taken in exclusive mode, which Condition::wait relies on.
 */
#include "files/SysSync.h"

#include <new>

#include <windows.h>

namespace varnoke::sys {
namespace {

// A native type that outgrows these limits stops the build before it can be constructed in the
// byte storage.
static_assert(sizeof(SRWLOCK) <= 48 && alignof(SRWLOCK) <= alignof(void*));
static_assert(sizeof(CONDITION_VARIABLE) <= 56 && alignof(CONDITION_VARIABLE) <= alignof(void*));

SRWLOCK* Native(unsigned char* storage) {
    return std::launder(reinterpret_cast<SRWLOCK*>(storage));
}

CONDITION_VARIABLE* NativeCondition(unsigned char* storage) {
    return std::launder(reinterpret_cast<CONDITION_VARIABLE*>(storage));
}

} // namespace

Mutex::Mutex() noexcept {
    new (lock_) SRWLOCK(SRWLOCK_INIT);
}

// A slim lock and a condition variable hold nothing to give back.
Mutex::~Mutex() = default;

void Mutex::lock() noexcept {
    ::AcquireSRWLockExclusive(Native(lock_));
}

bool Mutex::try_lock() noexcept {
    return ::TryAcquireSRWLockExclusive(Native(lock_)) != 0;
}

void Mutex::unlock() noexcept {
    ::ReleaseSRWLockExclusive(Native(lock_));
}

Condition::Condition() noexcept {
    new (condition_) CONDITION_VARIABLE(CONDITION_VARIABLE_INIT);
}

Condition::~Condition() = default;

// The caller must hold the lock; it is released during the sleep and held again on return. The
// final 0 says it is held exclusively, as lock() takes it. Wakes can be spurious, so the awaited
// state must be tested again.
void Condition::wait(std::unique_lock<Mutex>& lock) noexcept {
    ::SleepConditionVariableSRW(NativeCondition(condition_), Native(lock.mutex()->lock_), INFINITE,
                                0);
}

void Condition::notify_one() noexcept {
    ::WakeConditionVariable(NativeCondition(condition_));
}

void Condition::notify_all() noexcept {
    ::WakeAllConditionVariable(NativeCondition(condition_));
}

} // namespace varnoke::sys
