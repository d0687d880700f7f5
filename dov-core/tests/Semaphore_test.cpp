/*
 * Checks that once a semaphore's only permit is taken, a second Acquire on another thread blocks
 * until Release, and that ElapsedSinceRelease afterwards reports less than 5000.
 */
#include "utils/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "halvorin_test/Wait.h"

namespace {

TEST(SemaphoreTest, SecondAcquireWaitsForRelease) {
    n11::Semaphore semaphore(5);  // the argument does not raise the count
    semaphore.Acquire();
    std::atomic<bool> acquired{false};
    std::atomic<bool> waiting{false};
    std::thread second([&] {
        waiting = true;
        semaphore.Acquire();
        acquired = true;
    });
    // `waiting` is set just before the blocking Acquire, so this only shows that the thread got
    // that far; the next check shows it has not yet passed Acquire.
    ASSERT_TRUE(halvorin_test::WaitFor([&] { return waiting.load(); }));
    EXPECT_FALSE(acquired.load());
    semaphore.Release();
    ASSERT_TRUE(halvorin_test::WaitFor([&] { return acquired.load(); }));
    second.join();
    EXPECT_LT(semaphore.ElapsedSinceRelease(), 5000);
}

}  // namespace
