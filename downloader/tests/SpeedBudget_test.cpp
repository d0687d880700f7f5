#include "downloader/detail/SpeedBudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using DOWNLOADER::SpeedBudget;
using namespace std::chrono_literals;

constexpr int64_t kMib = 1024 * 1024;

// A budget on a clock that moves only when the test moves it.
class SpeedBudgetTest : public ::testing::Test {
protected:
    SpeedBudgetTest() {
        budget_.setClockForTesting([this] { return now_; });
    }

    SpeedBudget budget_;
    SpeedBudget::Clock::time_point now_{1000s};
};

TEST_F(SpeedBudgetTest, StartsWithATenthOfASecondAndThenRefuses) {
    budget_.setRate(10000);
    EXPECT_EQ(budget_.dueIn(), SpeedBudget::Clock::duration::zero());
    EXPECT_TRUE(budget_.mayTake(1500));  // 1000 allowed: taken ahead by 500
    EXPECT_FALSE(budget_.mayTake(1));
    // 500 bytes at 10000 per second, and the margin.
    EXPECT_EQ(budget_.dueIn(), 51ms);
    now_ += 51ms;
    EXPECT_EQ(budget_.dueIn(), SpeedBudget::Clock::duration::zero());
    EXPECT_TRUE(budget_.mayTake(1));
}

TEST_F(SpeedBudgetTest, KeepsTheRateOverTenSeconds) {
    // Blocks of 16 KiB taken as soon as the budget lets them, whichever
    // transfer takes them.
    const int64_t rates[] = {64 * 1024, 2 * kMib, 20 * kMib};
    for (const int64_t rate : rates) {
        SCOPED_TRACE(rate);
        budget_.setRate(rate);
        const auto begin = now_;
        constexpr int64_t kBlock = 16 * 1024;
        int64_t taken = 0;
        while (now_ - begin < 10s) {
            if (budget_.mayTake(kBlock)) {
                taken += kBlock;
            } else {
                now_ += budget_.dueIn();
            }
        }
        const std::chrono::duration<double> seconds = now_ - begin;
        const double expected = static_cast<double>(rate) * seconds.count();
        // Ahead by at most a tenth of a second and one block; behind by at
        // most the margins of the waits.
        EXPECT_LE(static_cast<double>(taken), expected + 0.1 * rate + kBlock);
        EXPECT_GE(static_cast<double>(taken), 0.9 * expected);
        budget_.setRate(0);
        EXPECT_TRUE(budget_.mayTake(1));
    }
}

TEST_F(SpeedBudgetTest, IdleTimeSavesUpATenthOfASecondAtMost) {
    budget_.setRate(10000);
    EXPECT_TRUE(budget_.mayTake(1000));
    now_ += 5s;  // nothing taken meanwhile
    EXPECT_TRUE(budget_.mayTake(1000));
    EXPECT_FALSE(budget_.mayTake(1));
}

TEST_F(SpeedBudgetTest, RateChangesTakeEffectAtOnce) {
    EXPECT_EQ(budget_.rate(), 0);
    EXPECT_TRUE(budget_.mayTake(100 * kMib));  // no limit

    budget_.setRate(10000);
    EXPECT_TRUE(budget_.mayTake(1000));
    EXPECT_FALSE(budget_.mayTake(1));
    EXPECT_EQ(budget_.dueIn(), 1ms);

    // A lower limit lowers what may be saved up, and the wait grows.
    now_ += 1s;
    budget_.setRate(1000);
    EXPECT_TRUE(budget_.mayTake(1000));  // 100 allowed: taken ahead by 900
    EXPECT_EQ(budget_.dueIn(), 901ms);

    // Lifted: nothing waits; set again: a fresh tenth of a second.
    budget_.setRate(-1);
    EXPECT_EQ(budget_.rate(), 0);
    EXPECT_EQ(budget_.dueIn(), SpeedBudget::Clock::duration::zero());
    EXPECT_TRUE(budget_.mayTake(100 * kMib));
    budget_.setRate(10000);
    EXPECT_TRUE(budget_.mayTake(1000));
    EXPECT_FALSE(budget_.mayTake(1));
}

}  // namespace
