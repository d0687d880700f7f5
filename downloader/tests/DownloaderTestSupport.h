// Shared by the downloader's tests: a running download's context in a fresh
// folder, with its log lines captured.
#pragma once

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "downloader/detail/DownloadContext.h"
#include "halvorin_test/TempDir.h"

namespace downloader_test {

// Log lines of one sink, safe to append from any thread.
class LogLines {
public:
    DOWNLOADER::DownloadContext::OutputCallback sink() {
        return [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        };
    }
    bool contains(const std::string& part) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& line : lines_) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A context as a running download sees it (done event clear), with the target
// file "file.bin" in a fresh folder.
class ContextTest : public ::testing::Test {
protected:
    ContextTest() {
        context_.doneEvent.unset();
        context_.verboseOutput = verbose_.sink();
        context_.errorOutput = errors_.sink();
        context_.url = "http://127.0.0.1:9/file.bin";
        context_.targetFilePath = path("file.bin");
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    halvorin_test::TempDir dir_{"downloader-test"};
    DOWNLOADER::DownloadContext context_;
    LogLines verbose_;
    LogLines errors_;
};

}  // namespace downloader_test
