// A test fixture for the readers of the online install's plain JSON files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "LogRecorder.h"
#include "halvorin_test/TempDir.h"

namespace halvorin_app_test {

// Resets the reader `Mgr` around each test and records the log.
template <class Mgr>
class PlainFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgr().resetForTesting();
        log_ = LogRecorder::plant();
    }
    void TearDown() override {
        LogRecorder::uproot();
        mgr().resetForTesting();
    }
    static Mgr& mgr() { return Mgr::getInstance(); }

    // A file of the test data folder, e.g. ("envconfig", "bom.dat").
    static std::filesystem::path fixture(const char* folder, const std::string& name) {
        return std::filesystem::path(HALVORIN_TEST_DATA_DIR) / folder / name;
    }

    std::shared_ptr<LogRecorder> log_;
    halvorin_test::TempDir dir_;
};

}  // namespace halvorin_app_test
