#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace DOWNLOADER {

// The speed limit of one download: one allowance of bytes that all of its
// transfers draw from, however many run at once and however many start one
// after the other. It fills at the limit's rate and holds at most a tenth of
// a second's worth, which is also what a download starts with; a transfer
// may take a block while the allowance is above 0, so the download runs
// ahead of the limit by at most that tenth of a second and one block.
//
// A slice asks before it takes received bytes (mayTake) and, when refused, is
// held until dueIn() has passed. The rate may change at any time from any
// thread (setRate); everything else runs on the task's thread. Not copyable.
class SpeedBudget {
public:
    using Clock = std::chrono::steady_clock;
    using ClockFunction = std::function<Clock::time_point()>;

    // Without a limit.
    SpeedBudget();
    SpeedBudget(const SpeedBudget&) = delete;
    SpeedBudget& operator=(const SpeedBudget&) = delete;

    // bytesPerSecond above 0 limits the download; 0 or less lifts the limit.
    // Takes effect with the next question.
    void setRate(int64_t bytesPerSecond);
    // Bytes per second; 0: no limit.
    int64_t rate() const { return rate_.load(); }

    // Whether n received bytes may be taken now; when so they are counted.
    // Always true without a limit.
    [[nodiscard]] bool mayTake(int64_t n);
    // How long until mayTake can answer true again: zero when it can now (or
    // there is no limit).
    Clock::duration dueIn();

    // Replaces the clock (steady_clock::now otherwise).
    void setClockForTesting(ClockFunction clock);

private:
    // Brings the allowance up to now at the given rate.
    void refill(double rate, Clock::time_point now);

    std::atomic<int64_t> rate_{0};
    ClockFunction clock_;
    // What the limit allows now, in bytes (negative: taken ahead), as of
    // filledAt_; task's thread only.
    double allowance_ = 0.0;
    Clock::time_point filledAt_;
    bool running_ = false;  // an allowance has been given since the limit was set
};

}  // namespace DOWNLOADER
