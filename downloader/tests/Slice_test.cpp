/*
 * Exercises single slices of a planned temporary file against the local test file server, driving
 * a libcurl multi handle by hand. The fixture builds a SliceManager over a 64 KiB random file and
 * creates its temporary file. Tests then either make extra slices outside the plan or take idle
 * slices from the manager, start them on the shared group and pump it until transfers end. Results
 * are checked on three sides: the requests the server recorded, the CURLcode each ended transfer
 * reported, and the bytes at the target path plus ".tmp". Slices leave the group before the
 * destructor cleans up the multi handle.
 */
#include "downloader/detail/Slice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "DownloaderTestSupport.h"
#include "TestFileServer.h"
#include "downloader/detail/CurlGlobal.h"
#include "downloader/detail/SliceManager.h"
#include "halvorin_test/TempDir.h"

namespace {

using namespace DOWNLOADER;
using namespace downloader_test;
using halvorin_test::ReadFile;

// Both the served file's length and the planned file size; an open range ends at kSize - 1.
constexpr int64_t kSize = 64 * 1024;

// Slices of a planned file, transferred from the test server in a transfer
// group that the test drives.
class SliceTest : public ContextTest {
protected:
    // Random content makes a byte range copied to the wrong offset show up in the file
    // comparisons.
    SliceTest() : server_(randomBytes(kSize)) {
        // Global curl setup has to come before curl_multi_init below.
        curlGlobalInit();
        context_.url = server_.url();
        group_ = curl_multi_init();
        manager_ = std::make_shared<SliceManager>(&context_, "");
        manager_->setFileSize(kSize);
        // The tests read the .tmp file as kSize bytes, zero wherever nothing was written, as
        // RefusedAnswerWritesNothing relies on.
        EXPECT_EQ(manager_->createTmpFile(true), SUCCESSED);
    }
    ~SliceTest() override {
        // detachAll reaches the plan's slices, so the extra ones are detached one by one first.
        for (const auto& slice : extra_) {
            slice->detach(group_);
        }
        manager_->detachAll(group_);
        // Runs last, once every slice has left the group.
        curl_multi_cleanup(group_);
    }

    // A slice of the plan's file that is not in the plan.
    std::shared_ptr<Slice> slice(int64_t begin, int64_t end, int64_t onDisk) {
        // Id 9 is the one the refusal message in RefusedAnswerWritesNothing carries. Keeping the
        // pointer in extra_ keeps the slice alive until the destructor detaches it.
        extra_.push_back(std::make_shared<Slice>(9, begin, end, onDisk, manager_));
        return extra_.back();
    }

    // Runs the group until no transfer runs; the results of the ended ones.
    std::vector<CURLcode> run() {
        std::vector<CURLcode> results;
        // kDeadline bounds the loop, so a hung transfer fails the test instead of blocking it.
        const auto deadline = std::chrono::steady_clock::now() + kDeadline;
        // Starts at 1 so the loop performs at least once.
        int running = 1;
        while (running > 0 && std::chrono::steady_clock::now() < deadline) {
            curl_multi_perform(group_, &running);
            if (running > 0) {
                // Waits up to 100 ms for socket activity instead of spinning.
                curl_multi_poll(group_, nullptr, 0, 100, nullptr);
            }
        }
        int queued = 0;
        // Drains every completion message. A transfer still running at the deadline gives none, so
        // the vector then comes up short.
        while (CURLMsg* message = curl_multi_info_read(group_, &queued)) {
            results.push_back(message->data.result);
        }
        return results;
    }

    TestFileServer server_;
    CURLM* group_ = nullptr;
    std::shared_ptr<SliceManager> manager_;
    std::vector<std::shared_ptr<Slice>> extra_;
};

TEST_F(SliceTest, AsksForWhatItsRangeMisses) {
    struct Row {
        const char* name;
        int64_t begin;
        int64_t end;
        int64_t onDisk;
        const char* range;
    };
    // The slice asks for begin + onDisk through end: 100..199 with 50 on disk gives bytes=150-199.
    // An end of -1 leaves the range open, and the whole file with nothing on disk sends no Range
    // header at all.
    const Row rows[] = {
        {"closed, half there", 100, 199, 50, "bytes=150-199"},
        {"closed from 0", 0, 99, 0, "bytes=0-99"},
        {"open", 300, -1, 0, "bytes=300-"},
        {"open, some there", 300, -1, 1000, "bytes=1300-"},
        {"the whole file", 0, -1, 0, ""},
    };
    const std::string file = server_.content();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared per row, so each row sees only its own single request.
        server_.raw().clearRequests();
        auto transfer = slice(row.begin, row.end, row.onDisk);
        ASSERT_EQ(transfer->start(group_, 4096, ""), SUCCESSED);
        EXPECT_TRUE(transfer->isTransferring());
        EXPECT_EQ(run(), std::vector<CURLcode>{CURLE_OK});
        EXPECT_TRUE(transfer->isCompleted());

        const auto requests = server_.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].header("range"), row.range);
        // The bytes as served: no encoding is asked for.
        EXPECT_EQ(requests[0].header("accept-encoding"), "");
        transfer->finish(group_);
        // For "open, some there": last = 65535, from = 1300, count = 65536 - 1300 = 64236.
        const int64_t last = row.end < 0 ? kSize - 1 : row.end;
        const auto from = static_cast<size_t>(row.begin + row.onDisk);
        const auto count = static_cast<size_t>(last + 1) - from;
        // Only the part this slice fetched is compared; bytes before begin + onDisk were not
        // written by this row.
        EXPECT_TRUE(ReadFile(context_.targetFilePath + ".tmp").substr(from, count) ==
                    file.substr(from, count));
    }
}

TEST_F(SliceTest, RefusedAnswerWritesNothing) {
    // With shiftedRange set the slice refuses the 206 answer, so the transfer ends with
    // CURLE_WRITE_ERROR and not one byte reaches the file.
    server_.shiftedRange = true;
    auto transfer = slice(100, 199, 0);
    ASSERT_EQ(transfer->start(group_, 4096, ""), SUCCESSED);
    EXPECT_EQ(run(), std::vector<CURLcode>{CURLE_WRITE_ERROR});
    EXPECT_EQ(transfer->downloadedSize(), 0);
    EXPECT_TRUE(ReadFile(context_.targetFilePath + ".tmp") == std::string(kSize, '\0'));
    EXPECT_TRUE(errors_.contains("[downloader] Slice[9] answer refused: HTTP 206"));
    // A refused answer is not taken as the server ignoring ranges.
    EXPECT_FALSE(manager_->isRangeIgnored());
}

TEST_F(SliceTest, RestartReleasesTheEndedTransferAndResumes) {
    // The server drops the connection after 1000 bytes: the first transfer ends with
    // CURLE_PARTIAL_FILE and 1000 bytes counted.
    server_.dropAfter = 1000;
    auto transfer = slice(0, -1, 0);
    ASSERT_EQ(transfer->start(group_, 4096, ""), SUCCESSED);
    EXPECT_EQ(run(), std::vector<CURLcode>{CURLE_PARTIAL_FILE});
    EXPECT_EQ(transfer->downloadedSize(), 1000);

    server_.dropAfter = -1;
    server_.raw().clearRequests();
    // Starting the same slice again releases the ended transfer and asks only for what is missing,
    // bytes=1000- as checked below.
    ASSERT_EQ(transfer->start(group_, 4096, ""), SUCCESSED);
    // The cached bytes of the first transfer went to disk before the restart.
    EXPECT_EQ(transfer->capacity(), 1000);
    EXPECT_EQ(run(), std::vector<CURLcode>{CURLE_OK});
    EXPECT_EQ(server_.getRanges(), std::vector<std::string>{"bytes=1000-"});
    transfer->finish(group_);
    EXPECT_TRUE(ReadFile(context_.targetFilePath + ".tmp") == server_.content());
}

TEST_F(SliceTest, RunningTransfersMakeTheSpeed) {
    // The manager is rebuilt so that setFileSize and createTmpFile see the four-slice policy.
    context_.slicePolicy = SLICE_POLICY_COUNT;
    context_.slicePolicyValue = 4;
    manager_ = std::make_shared<SliceManager>(&context_, "");
    manager_->setFileSize(kSize);
    ASSERT_EQ(manager_->createTmpFile(true), SUCCESSED);

    server_.pace = 1024;  // the transfers stay under way
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(manager_->nextIdleSlice(false, nullptr)->start(group_, 0, ""), SUCCESSED);
    }
    EXPECT_EQ(manager_->transferCount(), 2);
    // Only slices with a running transfer count: 300.7 + 200.2 = 500.9, reported as 500. Once
    // slice 1 ends, 300.7 is reported as 300.
    manager_->slices()[0]->setSpeed(300.7);
    manager_->slices()[1]->setSpeed(200.2);
    manager_->slices()[2]->setSpeed(999.0);  // no transfer: does not count
    EXPECT_EQ(manager_->currentSpeed(), 500);
    manager_->slices()[1]->endTransfer(CURLE_PARTIAL_FILE, 206);
    EXPECT_EQ(manager_->currentSpeed(), 300);
}

TEST_F(SliceTest, SlicesDrawOnOneBudget) {
    // Four slices of 16 KiB under a limit whose clock stands still: the
    // download gets its first allowance (a tenth of a second's worth, 100
    // bytes) and nothing more, however many slices start.
    context_.slicePolicy = SLICE_POLICY_COUNT;
    context_.slicePolicyValue = 4;
    // 1000 bytes a second; a tenth of a second's worth is 100 bytes.
    context_.maxDownloadSpeed = 1000;
    manager_ = std::make_shared<SliceManager>(&context_, "");
    manager_->setFileSize(kSize);
    ASSERT_EQ(manager_->createTmpFile(true), SUCCESSED);
    const auto now = std::chrono::steady_clock::now();
    // The frozen clock means no allowance is ever added after the first.
    manager_->speedBudget().setClockForTesting([now] { return now; });

    std::vector<std::shared_ptr<Slice>> started;
    // nextIdleSlice gives null once no idle slice is left; the four-slice plan yields four.
    while (auto next = manager_->nextIdleSlice(false, nullptr)) {
        ASSERT_EQ(next->start(group_, 0, ""), SUCCESSED);
        started.push_back(next);
    }
    ASSERT_EQ(started.size(), 4u);
    // Until every slice has taken all it may: held, or done with its range.
    const auto settled = [&] {
        return std::all_of(started.begin(), started.end(), [](const auto& slice) {
            return slice->isHeld() || slice->isCompleted();
        });
    };
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!settled() && std::chrono::steady_clock::now() < deadline) {
        // Gives held transfers whose time has come another turn; with the clock frozen, none
        // comes.
        manager_->releaseDueTransfers();
        int running = 0;
        curl_multi_perform(group_, &running);
        curl_multi_poll(group_, nullptr, 0, 100, nullptr);
    }
    ASSERT_TRUE(settled());
    // One block taken while the allowance was above 0; every other slice
    // waits for time that does not come.
    const auto held = std::count_if(started.begin(), started.end(),
                                    [](const auto& slice) { return slice->isHeld(); });
    // The one slice that took a block may have finished its 16 KiB range instead of being held.
    // Either way, at most kSize / 4 = 16384 bytes arrive.
    EXPECT_GE(held, 3);
    EXPECT_GT(manager_->downloadedSize(), 0);
    EXPECT_LE(manager_->downloadedSize(), kSize / 4);
    // The wait until the next held transfer may go: above zero because the clock stands still, and
    // not the maximum duration because transfers are held.
    const auto due = manager_->releaseDueTransfers();
    EXPECT_GT(due, std::chrono::steady_clock::duration::zero());
    EXPECT_NE(due, std::chrono::steady_clock::duration::max());
}

}  // namespace
