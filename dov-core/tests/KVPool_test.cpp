/*
 * KVPool stores objects under a string key and a type. Make creates and stores an object,
 * replacing any earlier one under that key, and Get returns null for a missing key or another
 * type. Erase drops the store's ownership. The tests watch weak_ptrs to see when the store lets an
 * object go, and nston supplies one process-wide store.
 */
#include "utils/KVPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "utils/Nston.h"
#include "utils/ThreadPool.h"

namespace {

TEST(KVPoolTest, MakeAgainUnderOneKeyReleasesTheFirstObject) {
    n11::KVPool pool;
    // Only a weak_ptr is kept here, so the object lives only as long as the store holds it.
    std::weak_ptr<tqo::utils::ThreadPool> first = pool.Make<tqo::utils::ThreadPool>("ThreadPool");
    ASSERT_FALSE(first.expired());  // the store owns it
    auto second = pool.Make<tqo::utils::ThreadPool>("ThreadPool");
    // The second Make under the same key destroys the first object.
    EXPECT_TRUE(first.expired());  // destroyed, its workers joined
    EXPECT_EQ(pool.Get<tqo::utils::ThreadPool>("ThreadPool"), second);
}

TEST(KVPoolTest, GetOfAMissingKeyOrAnotherTypeIsEmpty) {
    n11::KVPool pool;
    pool.Make<std::string>("text");
    EXPECT_EQ(pool.Get<std::string>("missing"), nullptr);
    // The key exists, but Get also checks the stored type.
    EXPECT_EQ(pool.Get<int>("text"), nullptr);
    EXPECT_NE(pool.Get<std::string>("text"), nullptr);
}

TEST(KVPoolTest, EraseReleasesTheStoresOwnership) {
    n11::KVPool pool;
    // Erasing an absent key does nothing and does not throw.
    pool.Erase("missing");  // nothing happens
    std::weak_ptr<tqo::utils::ThreadPool> stored = pool.Make<tqo::utils::ThreadPool>("ThreadPool");
    pool.Erase("ThreadPool");
    EXPECT_TRUE(stored.expired());
    EXPECT_EQ(pool.Get<tqo::utils::ThreadPool>("ThreadPool"), nullptr);
}

TEST(KVPoolTest, ProcessWideStoreComesFromNston) {
    auto store = n11::nston::Get<n11::KVPool>();
    ASSERT_NE(store, nullptr);
    // Two Gets return the same instance.
    EXPECT_EQ(store, n11::nston::Get<n11::KVPool>());
}

}  // namespace
