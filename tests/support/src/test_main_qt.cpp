// The main of every test executable that needs a QApplication (offscreen
// unless QT_QPA_PLATFORM says otherwise).
#include <gtest/gtest.h>

#include <QApplication>

#include "halvorin_test/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    halvorin_test::SetUpTestProcess();
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    halvorin_test::TearDownTestProcess();
    return result;
}
