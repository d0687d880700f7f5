#include "downloader/detail/SpeedBudget.h"

#include <algorithm>
#include <utility>

namespace DOWNLOADER {

namespace {

// The allowance holds at most this much of a second's worth of bytes, and a
// download starts with it.
constexpr double kBurstSeconds = 0.1;
// A held transfer is let go this much after its bytes are due, so that the
// allowance is above 0 by then.
constexpr auto kDueMargin = std::chrono::milliseconds(1);

}  // namespace

SpeedBudget::SpeedBudget() : clock_([] { return Clock::now(); }) {}

void SpeedBudget::setRate(int64_t bytesPerSecond) {
    rate_.store(bytesPerSecond > 0 ? bytesPerSecond : 0);
}

void SpeedBudget::refill(double rate, Clock::time_point now) {
    const double burst = rate * kBurstSeconds;
    if (!running_) {
        running_ = true;
        allowance_ = burst;
    } else {
        const std::chrono::duration<double> passed = now - filledAt_;
        // A limit lowered meanwhile also lowers what may be saved up.
        allowance_ = std::min(burst, allowance_ + rate * std::max(0.0, passed.count()));
    }
    filledAt_ = now;
}

bool SpeedBudget::mayTake(int64_t n) {
    const auto rate = static_cast<double>(rate_.load());
    if (rate <= 0.0) {
        // A limit set later starts afresh.
        running_ = false;
        return true;
    }
    refill(rate, clock_());
    if (allowance_ <= 0.0) {
        return false;
    }
    allowance_ -= static_cast<double>(n);
    return true;
}

SpeedBudget::Clock::duration SpeedBudget::dueIn() {
    const auto rate = static_cast<double>(rate_.load());
    if (rate <= 0.0 || !running_) {
        return Clock::duration::zero();
    }
    refill(rate, clock_());
    if (allowance_ > 0.0) {
        return Clock::duration::zero();
    }
    return std::chrono::duration_cast<Clock::duration>(
               std::chrono::duration<double>(-allowance_ / rate)) +
           kDueMargin;
}

void SpeedBudget::setClockForTesting(ClockFunction clock) { clock_ = std::move(clock); }

}  // namespace DOWNLOADER
