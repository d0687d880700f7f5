// A download in a child process, killed with SIGKILL at several points and
// started again each time: the final file is the server's, byte for byte.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "DownloaderTestSupport.h"
#include "TestFileServer.h"
#include "halvorin_test/ChildProcess.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/Wait.h"

namespace {

using namespace downloader_test;
using halvorin_test::ReadFile;

// The share of the file downloaded by the last "progress <downloaded> <total>"
// line of output; 0 before the first.
double lastShare(const std::string& output) {
    const size_t at = output.rfind("\nprogress ");
    long long downloaded = 0;
    long long total = 0;
    if (at == std::string::npos ||
        std::sscanf(output.c_str() + at, "\nprogress %lld %lld", &downloaded, &total) != 2 ||
        total <= 0) {
        return 0.0;
    }
    return static_cast<double>(downloaded) / static_cast<double>(total);
}

class DownloaderProcessTest : public ::testing::Test {
protected:
    // The program is built with the tests (tools/download); a build without
    // it fails here rather than passing untested.
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::is_regular_file(HALVORIN_DOWNLOAD_CLI))
            << HALVORIN_DOWNLOAD_CLI << " is missing";
    }

    halvorin_test::ChildProcess* startChild(const std::string& url) {
        halvorin_test::ChildProcess::Options options;
        options.arguments = {HALVORIN_DOWNLOAD_CLI, "--slice", "count:4", "--threads", "4",
                             url, target()};
        output_ = dir_ / ("run" + std::to_string(++runs_) + ".out");
        options.output = output_;
        child_ = std::make_unique<halvorin_test::ChildProcess>(options);
        return child_.get();
    }

    // Follows the child's progress until stop(share) holds; false when the
    // child ended first.
    bool runUntil(const std::function<bool(double share)>& stop) {
        bool reached = false;
        halvorin_test::WaitFor(
            [&] {
                reached = stop(lastShare(ReadFile(output_)));
                return reached || child_->hasEnded();
            },
            kDeadline);
        return reached;
    }

    std::string target() const { return (dir_ / "file.bin").string(); }
    std::string index() const { return ReadFile(target() + ".efdindex"); }

    halvorin_test::TempDir dir_{"downloader-process"};
    std::unique_ptr<halvorin_test::ChildProcess> child_;
    std::filesystem::path output_;
    int runs_ = 0;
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
        ASSERT_TRUE(startChild(server.url())->started());
        ASSERT_TRUE(runUntil([&](double share) { return point.reached(share, indexAtStart); }))
            << "the download ended before the point";
        child_->kill(SIGKILL);
        ASSERT_TRUE(child_->waitForExit(kDeadline));
        EXPECT_EQ(child_->exitCode(), -1) << "not ended by the signal";
        EXPECT_FALSE(std::filesystem::exists(target()));
    }

    server.pace = 0;
    server.raw().clearRequests();
    ASSERT_TRUE(startChild(server.url())->started());
    ASSERT_TRUE(child_->waitForExit(kDeadline));
    EXPECT_EQ(child_->exitCode(), 0) << ReadFile(output_);
    EXPECT_TRUE(ReadFile(target()) == file) << "the resumed file differs";
    EXPECT_FALSE(std::filesystem::exists(target() + ".efdindex"));
    // The last run fetched only what the index said was missing.
    for (const auto& range : server.getRanges()) {
        EXPECT_NE(range.rfind("bytes=0-", 0), 0u) << range;
    }
}

}  // namespace
