#include "utils/Semaphore.h"

namespace n11 {

Semaphore::Semaphore(int) : releaseTime_(std::chrono::steady_clock::now()) {}

void Semaphore::Acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    condition_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

void Semaphore::Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    condition_.notify_one();
    releaseTime_ = std::chrono::steady_clock::now();
}

int64_t Semaphore::ElapsedSinceRelease() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 releaseTime_)
        .count();
}

}  // namespace n11
