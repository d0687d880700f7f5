// The counting semaphore of the core library.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>

#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace n11 {

// A semaphore with a count of 1 that also remembers when it was last
// released, so that its holder can tell how old the work of the last holder
// is. The credential exchange uses it to let one request run at a time.
// Safe from any thread.
class Semaphore {
public:
    // The argument is not used: the count always starts at 1.
    explicit Semaphore(int count = 1);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Waits until the count is positive, then takes one.
    void Acquire() EXCLUDES(mutex_);
    // Gives one back, wakes one waiter and stamps the release time.
    void Release() EXCLUDES(mutex_);
    // Whole milliseconds on the monotonic clock since the last release (since
    // construction when never released).
    [[nodiscard]] int64_t ElapsedSinceRelease() EXCLUDES(mutex_);

private:
    PULIB::Mutex mutex_;
    std::condition_variable condition_;
    int count_ GUARDED_BY(mutex_) = 1;
    std::chrono::steady_clock::time_point releaseTime_ GUARDED_BY(mutex_);
};

}  // namespace n11
