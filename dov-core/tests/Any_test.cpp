/*
 * Tests n11::Any. An empty Any reports void as its type. Copies of a held std::shared_ptr add an
 * owner, while a move hands the pointer over and leaves the source empty. A cast to the wrong type
 * prints both type names and throws std::bad_cast, and the value stays readable afterwards.
 */
#include "utils/Any.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace {

TEST(AnyTest, EmptyHoldsVoid) {
    n11::Any empty;
    EXPECT_EQ(empty.type(), std::type_index(typeid(void)));
}

TEST(AnyTest, CopyOfASharedPointerIsOneMoreOwner) {
    auto object = std::make_shared<int>(5);
    n11::Any value(object);
    // The Any holds its own copy of the shared pointer, so the count is one above the local owner.
    EXPECT_EQ(object.use_count(), 2);
    {
        n11::Any copy(value);
        EXPECT_EQ(object.use_count(), 3);
        EXPECT_EQ(*copy.Cast<std::shared_ptr<int>>(), 5);
    }
    EXPECT_EQ(object.use_count(), 2);
    // Moving takes over the held pointer without adding an owner and leaves the source empty,
    // reporting void.
    n11::Any moved(std::move(value));
    EXPECT_EQ(object.use_count(), 2);
    EXPECT_EQ(value.type(), std::type_index(typeid(void)));
}

TEST(AnyTest, CastToAnotherTypePrintsBothNamesAndThrows) {
    n11::Any value(42);
    testing::internal::CaptureStdout();
    EXPECT_THROW(value.Cast<std::string>(), std::bad_cast);
    // The message names the requested type first, then the held one, as typeid names, which differ
    // between compilers.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("can not cast ") +
                                                          typeid(std::string).name() + " to " +
                                                          typeid(int).name() + "\n");
    EXPECT_EQ(value.Cast<int>(), 42);
}

}  // namespace
