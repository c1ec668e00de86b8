/*
 * Builds Mutex and Condition on pthreads. Each object keeps its native counterpart in its own
 * bytes: the constructor creates it there, the other methods reach it through Native or
 * NativeCondition, and the destructor destroys it. Condition::wait ties the two together, as it
 * also needs the mutex's bytes.
 */
#include "files/SysSync.h"

#include <new>

#include <pthread.h>

namespace varnoke::sys {
namespace {

static_assert(sizeof(pthread_mutex_t) <= 48 && alignof(pthread_mutex_t) <= alignof(void*));
static_assert(sizeof(pthread_cond_t) <= 56 && alignof(pthread_cond_t) <= alignof(void*));

pthread_mutex_t* Native(unsigned char* storage) {
    // The object was created in a byte array by placement new, so the cast pointer needs
    // std::launder before use.
    return std::launder(reinterpret_cast<pthread_mutex_t*>(storage));
}

pthread_cond_t* NativeCondition(unsigned char* storage) {
    return std::launder(reinterpret_cast<pthread_cond_t*>(storage));
}

} // namespace

Mutex::Mutex() noexcept {
    new (lock_) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER);
}

Mutex::~Mutex() {
    pthread_mutex_destroy(Native(lock_));
}

void Mutex::lock() noexcept {
    pthread_mutex_lock(Native(lock_));
}

bool Mutex::try_lock() noexcept {
    return pthread_mutex_trylock(Native(lock_)) == 0;
}

void Mutex::unlock() noexcept {
    pthread_mutex_unlock(Native(lock_));
}

Condition::Condition() noexcept {
    new (condition_) pthread_cond_t(PTHREAD_COND_INITIALIZER);
}

Condition::~Condition() {
    pthread_cond_destroy(NativeCondition(condition_));
}

void Condition::wait(std::unique_lock<Mutex>& lock) noexcept {
    // The caller must hold the lock, which is released during the sleep and held again on return.
    // Wakes can be spurious, so the awaited state must be tested again.
    pthread_cond_wait(NativeCondition(condition_), Native(lock.mutex()->lock_));
}

void Condition::notify_one() noexcept {
    pthread_cond_signal(NativeCondition(condition_));
}

void Condition::notify_all() noexcept {
    pthread_cond_broadcast(NativeCondition(condition_));
}

} // namespace varnoke::sys
