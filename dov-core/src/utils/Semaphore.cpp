/*
 * Implements the semaphore with a mutex and a condition variable; Release stamps the time under
 * the same lock that ElapsedSinceRelease reads it with.
 */
#include "utils/Semaphore.h"

namespace n11 {

Semaphore::Semaphore(int) : releaseTime_(std::chrono::steady_clock::now()) {}

void Semaphore::Acquire() {
    PULIB::MutexLock lock(mutex_);
    // The predicate is checked again after every wake-up, so a spurious wake, or a waiter that
    // loses the race for the count, goes back to waiting.
    lock.wait(condition_, [this]() REQUIRES(mutex_) { return count_ > 0; });
    --count_;
}

void Semaphore::Release() {
    PULIB::MutexLock lock(mutex_);
    ++count_;
    condition_.notify_one();
    releaseTime_ = std::chrono::steady_clock::now();
}

int64_t Semaphore::ElapsedSinceRelease() {
    PULIB::MutexLock lock(mutex_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 releaseTime_)
        .count();
}

}  // namespace n11
