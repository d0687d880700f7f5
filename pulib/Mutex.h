// A mutex and its scoped locks that clang's thread-safety analysis knows
// (pulib/ThreadAnnotations.h): members marked GUARDED_BY(mutex_) with a
// PULIB::Mutex are read and written only where the analysis can prove the
// mutex held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "pulib/ThreadAnnotations.h"

namespace PULIB {

// A std::mutex, annotated as a capability. Not recursive: taking it again on
// the thread that holds it deadlocks. Lock it through MutexLock; lock() and
// unlock() are there for the scoped types (and make it BasicLockable). Not
// copyable.
class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

private:
    friend class MutexLock;
    std::mutex mutex_;
};

// Holds a Mutex from construction to destruction, as std::unique_lock does:
// unlock() and lock() release and take it again within the holder's scope,
// and the destructor releases it only when held. Waits on a
// std::condition_variable release the mutex while they block.
//
// A wait's predicate runs with the mutex held; say so to the analysis on the
// lambda, or it cannot read what the mutex guards:
//     lock.wait(ready_, [this]() REQUIRES(mutex_) { return count_ > 0; });
// Not copyable; belongs to the thread that made it.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void lock() ACQUIRE() { lock_.lock(); }
    void unlock() RELEASE() { lock_.unlock(); }

    // Blocks until isDone() holds; the mutex is held again on return.
    template <class Predicate>
    void wait(std::condition_variable& condition, Predicate isDone) {
        condition.wait(lock_, std::move(isDone));
    }
    // Blocks until isDone() holds or the time is up, and returns isDone().
    template <class Rep, class Period, class Predicate>
    bool waitFor(std::condition_variable& condition,
                 const std::chrono::duration<Rep, Period>& timeout, Predicate isDone) {
        return condition.wait_for(lock_, timeout, std::move(isDone));
    }
    template <class Clock, class Duration, class Predicate>
    bool waitUntil(std::condition_variable& condition,
                   const std::chrono::time_point<Clock, Duration>& deadline, Predicate isDone) {
        return condition.wait_until(lock_, deadline, std::move(isDone));
    }

private:
    std::unique_lock<std::mutex> lock_;
};

// Releases a Mutex that the caller holds (through a MutexLock) for its own
// lifetime and takes it again on destruction, also when an exception leaves
// the scope: the span of a call that must not run under the lock.
//     MutexLock lock(mutex_);
//     ...
//     {
//         MutexUnlock unlocked(mutex_);
//         callOut();
//     }
// Not copyable.
class SCOPED_CAPABILITY MutexUnlock {
public:
    explicit MutexUnlock(Mutex& mutex) RELEASE(mutex) : mutex_(mutex) { mutex_.unlock(); }
    ~MutexUnlock() RELEASE() { mutex_.lock(); }
    MutexUnlock(const MutexUnlock&) = delete;
    MutexUnlock& operator=(const MutexUnlock&) = delete;

private:
    Mutex& mutex_;
};

}  // namespace PULIB
