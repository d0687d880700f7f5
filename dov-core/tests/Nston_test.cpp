/*
 * nston::Get<T> creates one shared instance per type on first use and registers a holder in a
 * global list guarded by initHolderListMutex. Object<T> is a handle on that instance whose Destroy
 * releases it. The tests check that racing first calls make one instance and one holder.
 */
#include "utils/Nston.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::atomic<int> gProbesMade{0};

struct Probe {
    Probe() { ++gProbesMade; }
};

size_t holderCount() {
    // The list's own mutex is held because Get registers holders from other threads.
    std::lock_guard<std::mutex> lock(n11::nston::initHolderListMutex());
    return n11::nston::initHolderList().size();
}

TEST(NstonTest, ThreadsGetOneInstanceAndOneHolder) {
    constexpr int kThreads = 8;
    // Destroying first makes the eight threads race to create the instance. Both counts are taken
    // after this, so the expected +1 is the holder registered by that race.
    n11::nston::Object<Probe>().Destroy();  // start without an instance
    const size_t holdersBefore = holderCount();
    const int madeBefore = gProbesMade;
    std::vector<std::shared_ptr<Probe>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&seen, i] { seen[i] = n11::nston::Get<Probe>(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& instance : seen) {
        EXPECT_EQ(instance, seen[0]);
    }
    // Eight concurrent Gets construct Probe exactly once.
    EXPECT_EQ(gProbesMade, madeBefore + 1);
    EXPECT_EQ(holderCount(), holdersBefore + 1);
}

TEST(NstonTest, HolderReleasesTheInstance) {
    std::weak_ptr<Probe> instance = n11::nston::Get<Probe>();
    // A newly built handle refers to the existing instance. Destroy releases it, so the weak_ptr
    // expires and Get returns null.
    n11::nston::Object<Probe> holder;
    EXPECT_EQ(holder.Get(), instance.lock().get());
    holder.Destroy();
    EXPECT_TRUE(instance.expired());
    EXPECT_EQ(holder.Get(), nullptr);
}

}  // namespace
