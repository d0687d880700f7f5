// Downloads in child processes: one killed with SIGKILL at several points and
// started again each time, and two at once on one target. The final file is
// the server's, byte for byte, and no run reports success for another file.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // A run of the program in 4 slices, with its output in output.
    std::unique_ptr<halvorin_test::ChildProcess> launch(
        const std::string& url, const std::filesystem::path& output,
        const std::vector<std::string>& extra = {}) {
        halvorin_test::ChildProcess::Options options;
        options.arguments = {HALVORIN_DOWNLOAD_CLI, "--slice", "count:4", "--threads", "4"};
        options.arguments.insert(options.arguments.end(), extra.begin(), extra.end());
        options.arguments.push_back(url);
        options.arguments.push_back(target());
        options.output = output;
        return std::make_unique<halvorin_test::ChildProcess>(options);
    }

    halvorin_test::ChildProcess* startChild(const std::string& url) {
        output_ = dir_ / ("run" + std::to_string(++runs_) + ".out");
        child_ = launch(url, output_);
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
    EXPECT_FALSE(std::filesystem::exists(target() + ".efdlock"));
}

TEST_F(DownloaderProcessTest, SecondRunOnATargetNeverReportsAnotherFile) {
    const std::string file = randomBytes(1024 * 1024);
    const std::string hash = "sha256:" + sha256Hex(file);
    TestFileServer server(file);
    server.pace = 160 * 1024;  // per slice: about 1.6 s in all
    // When the second run starts: at the first's progress share (0: with it).
    struct Stagger {
        const char* name;
        double share;
        bool mayMiss;  // the first run may end before the second begins
    };
    const Stagger staggers[] = {
        {"early", 0.0, false}, {"middle", 0.5, false}, {"near the end", 0.9, true}};
    for (const Stagger& stagger : staggers) {
        SCOPED_TRACE(stagger.name);
        std::filesystem::remove(target());
        const std::filesystem::path firstOutput = dir_ / (std::string(stagger.name) + ".1.out");
        const std::filesystem::path secondOutput = dir_ / (std::string(stagger.name) + ".2.out");
        auto first = launch(server.url(), firstOutput, {"--hash", hash});
        ASSERT_TRUE(first->started());
        if (stagger.share > 0.0) {
            bool reached = false;
            ASSERT_TRUE(halvorin_test::WaitFor(
                [&] {
                    reached = lastShare(ReadFile(firstOutput)) >= stagger.share;
                    return reached || first->hasEnded();
                },
                kDeadline));
            ASSERT_TRUE(reached) << "the first run ended before the second began";
        }
        auto second = launch(server.url(), secondOutput, {"--hash", hash});
        ASSERT_TRUE(second->started());

        // Each run's word is checked against the file as that run leaves it.
        std::vector<int> codes;
        std::vector<halvorin_test::ChildProcess*> running = {first.get(), second.get()};
        ASSERT_TRUE(halvorin_test::WaitFor(
            [&] {
                for (auto it = running.begin(); it != running.end();) {
                    if (!(*it)->hasEnded()) {
                        ++it;
                        continue;
                    }
                    const int code = (*it)->exitCode();
                    codes.push_back(code);
                    if (code == 0) {
                        EXPECT_EQ(sha256Hex(ReadFile(target())), sha256Hex(file))
                            << "a run reported success for another file";
                    }
                    it = running.erase(it);
                }
                return running.empty();
            },
            kDeadline));
        // One run owns the target; the other is refused at once and touches
        // nothing of it. (Near the end the first may be done before the
        // second takes the lock: then both download it.)
        std::sort(codes.begin(), codes.end());
        const bool oneOwner = codes == std::vector<int>{0, 11};
        const bool oneAfterTheOther = stagger.mayMiss && codes == std::vector<int>{0, 0};
        EXPECT_TRUE(oneOwner || oneAfterTheOther)
            << "exit codes " << codes[0] << ", " << codes[1] << "\n"
            << ReadFile(firstOutput) << "\n"
            << ReadFile(secondOutput);
        EXPECT_TRUE(ReadFile(target()) == file);
        for (const char* leftover : {".tmp", ".efdindex", ".efdlock"}) {
            EXPECT_FALSE(std::filesystem::exists(target() + leftover)) << leftover;
        }
    }
}

}  // namespace
