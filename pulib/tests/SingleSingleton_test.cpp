/*
 * Checks that eight threads calling getInstance at once all get the same Manager, and that its
 * counting constructor runs exactly once. The constructor is private; the friend declaration lets
 * CSingleSingleton build it.
 */
#include "pulib/SingleSingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> gConstructions{0};

class Manager : public PULIB::CSingleSingleton<Manager> {
    friend class PULIB::CSingleSingleton<Manager>;

private:
    Manager() { ++gConstructions; }
};

TEST(SingleSingletonTest, ThreadsShareOneInstanceBuiltOnce) {
    constexpr int kThreads = 8;
    std::vector<Manager*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &Manager::getInstance(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (Manager* instance : seen) {
        EXPECT_EQ(instance, &Manager::getInstance());
    }
    EXPECT_EQ(gConstructions, 1);
}

}  // namespace
