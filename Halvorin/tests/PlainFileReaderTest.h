// A test fixture for the readers of the online install's plain JSON files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "halvorin_test/TempDir.h"
#include "timber_test/RecordingTree.h"

namespace halvorin_app_test {

// Resets the reader `Mgr` around each test and records the log.
template <class Mgr>
class PlainFileReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgr().resetForTesting();
        log_ = timber_test::RecordingTree::plantAlone();
    }
    void TearDown() override {
        timber::Forest::instance().uprootAll();
        mgr().resetForTesting();
    }
    static Mgr& mgr() { return Mgr::getInstance(); }

    // A file of the test data folder, e.g. ("envconfig", "bom.dat").
    static std::filesystem::path fixture(const char* folder, const std::string& name) {
        return std::filesystem::path(HALVORIN_TEST_DATA_DIR) / folder / name;
    }

    std::shared_ptr<timber_test::RecordingTree> log_;
    halvorin_test::TempDir dir_;
};

}  // namespace halvorin_app_test
