// The main of every test executable without a GUI.
#include <gtest/gtest.h>

#include "halvorin_test/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    halvorin_test::SetUpTestProcess();
    const int result = RUN_ALL_TESTS();
    halvorin_test::TearDownTestProcess();
    return result;
}
