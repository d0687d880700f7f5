// A download in a child process, killed with SIGKILL at several points and
// started again each time: the final file is the server's, byte for byte.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <functional>
#include <string>

#include "ChildProcess.h"
#include "DownloaderTestSupport.h"
#include "TestFileServer.h"
#include "halvorin_test/TempDir.h"

namespace {

using namespace downloader_test;
using halvorin_test::ReadFile;

// "progress 1024 4096" => 1024 of 4096.
bool parseProgress(const std::string& line, long long& downloaded, long long& total) {
    return std::sscanf(line.c_str(), "progress %lld %lld", &downloaded, &total) == 2;
}

class DownloaderProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef HALVORIN_DOWNLOAD_CLI
        GTEST_SKIP() << "halvorin-download is not built";
#endif
    }

    ChildProcess* startChild(const std::string& url) {
#ifdef HALVORIN_DOWNLOAD_CLI
        child_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            HALVORIN_DOWNLOAD_CLI, "--slice", "count:4", "--threads", "4", url, target()});
#endif
        return child_.get();
    }

    // Reads the child's progress until stop(downloaded, total) holds; false
    // when its output ended first.
    bool runUntil(const std::function<bool(double share)>& stop) {
        std::string line;
        while (child_->readLine(line, kDeadline)) {
            long long downloaded = 0;
            long long total = 0;
            if (parseProgress(line, downloaded, total) && total > 0 &&
                stop(static_cast<double>(downloaded) / static_cast<double>(total))) {
                return true;
            }
        }
        return false;
    }

    std::string target() const { return (dir_ / "file.bin").string(); }
    std::string index() const { return ReadFile(target() + ".efdindex"); }

    halvorin_test::TempDir dir_{"downloader-process"};
    std::unique_ptr<ChildProcess> child_;
};

TEST_F(DownloaderProcessTest, KilledDownloadsResumeByteForByte) {
    const std::string file = randomBytes(4 * 1024 * 1024);
    TestFileServer server(file);
    server.pace = 192 * 1024;  // per slice: about 5 s in all
    // Each point: when to kill, given the index as it was when that run began.
    struct KillPoint {
        const char* name;
        std::function<bool(double share, const std::string& indexAtStart)> reached;
    };
    const KillPoint points[] = {
        {"after the first save", [&](double share, const std::string&) {
             return share >= 0.25 && !index().empty();
         }},
        {"past the saved progress",
         [&](double share, const std::string&) { return share >= 0.6; }},
        {"after this run saved", [&](double, const std::string& indexAtStart) {
             const std::string now = index();
             return !now.empty() && now != indexAtStart;
         }},
    };
    for (const KillPoint& point : points) {
        SCOPED_TRACE(point.name);
        const std::string indexAtStart = index();
        ASSERT_TRUE(startChild(server.url())->isStarted());
        ASSERT_TRUE(runUntil([&](double share) { return point.reached(share, indexAtStart); }))
            << "the download ended before the point";
        child_->kill(SIGKILL);
        EXPECT_EQ(child_->wait(), -SIGKILL);
        EXPECT_FALSE(std::filesystem::exists(target()));
    }

    server.pace = 0;
    server.raw().clearRequests();
    ASSERT_TRUE(startChild(server.url())->isStarted());
    runUntil([](double) { return false; });
    EXPECT_EQ(child_->wait(), 0);
    EXPECT_TRUE(ReadFile(target()) == file) << "the resumed file differs";
    EXPECT_FALSE(std::filesystem::exists(target() + ".efdindex"));
    // The last run fetched only what the index said was missing.
    for (const auto& range : server.getRanges()) {
        EXPECT_NE(range.rfind("bytes=0-", 0), 0u) << range;
    }
}

}  // namespace
