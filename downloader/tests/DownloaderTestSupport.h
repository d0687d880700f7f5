// Shared by the downloader's tests: a running download's context in a fresh
// folder, a downloader that downloads into one, with their log lines captured.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "downloader/Downloader.h"
#include "downloader/detail/Digest.h"
#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/FileUtil.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TlsFiles.h"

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

// n bytes that look random, the same for the same seed.
inline std::string randomBytes(size_t n, unsigned seed = 1) {
    std::mt19937 generator(seed);
    std::string bytes(n, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

// The SHA-256 of bytes as lower-case hex digits.
inline std::string sha256Hex(const std::string& bytes) {
    DOWNLOADER::Digest digest(DOWNLOADER::Digest::Algorithm::SHA256);
    std::string hex;
    EXPECT_TRUE(digest.update(bytes.data(), bytes.size()) && digest.finalHex(hex));
    return hex;
}

// Replaces the downloader's stream writer while it lives.
struct StreamWriterGuard {
    explicit StreamWriterGuard(DOWNLOADER::StreamWriter writer) {
        DOWNLOADER::SetStreamWriterForTesting(std::move(writer));
    }
    ~StreamWriterGuard() { DOWNLOADER::SetStreamWriterForTesting(nullptr); }
    StreamWriterGuard(const StreamWriterGuard&) = delete;
    StreamWriterGuard& operator=(const StreamWriterGuard&) = delete;
};

// Long enough for a loaded machine; no test expects to come near it.
constexpr auto kDeadline = std::chrono::seconds(60);

// A Downloader that downloads into "file.bin" in a fresh folder, trusts the
// test CA, and captures its log lines.
class DownloadTest : public ::testing::Test {
protected:
    DownloadTest() {
        downloader_.setVerboseOutput(verbose_.sink());
        downloader_.setErrorOutput(errors_.sink());
        downloader_.setCAPath(halvorin_test::TestCaPath());
    }

    std::shared_future<DOWNLOADER::Result> start(
        const std::string& url, DOWNLOADER::Downloader::FinishCallback onFinish = nullptr,
        DOWNLOADER::Downloader::ProgressCallback onProgress = nullptr,
        DOWNLOADER::Downloader::SpeedCallback onSpeed = nullptr) {
        return downloader_.start(url, target(), std::move(onFinish), std::move(onProgress),
                                 std::move(onSpeed));
    }
    // The result, or -1 (after stopping it) when the deadline passed.
    int resultOf(const std::shared_future<DOWNLOADER::Result>& future) {
        if (future.wait_for(kDeadline) != std::future_status::ready) {
            downloader_.stop();
            return -1;
        }
        return future.get();
    }
    int download(const std::string& url) { return resultOf(start(url)); }

    std::string target() const { return (dir_ / "file.bin").string(); }
    std::string tmpPath() const { return target() + ".tmp"; }
    std::string indexPath() const { return target() + ".efdindex"; }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    halvorin_test::TempDir dir_{"downloader-test"};
    LogLines verbose_;
    LogLines errors_;
    DOWNLOADER::Downloader downloader_;
};

}  // namespace downloader_test
