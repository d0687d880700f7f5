#include "downloader/Downloader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DownloaderTestSupport.h"
#include "TestFileServer.h"
#include "downloader/detail/CurlGlobal.h"
#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/EntryHandler.h"
#include "downloader/detail/Log.h"
#include "halvorin_test/Wait.h"
#include "standin/machine.h"

namespace {

using namespace DOWNLOADER;

constexpr int kLongWaitMs = 30000;

// Every task started while it lives runs until it is stopped.
class HeldTask {
public:
    HeldTask() {
        EntryHandler::setDriverForTesting([this](EntryHandler& task) {
            started_ = true;
            while (!task.isStopRequested()) {
                task.context()->doneEvent.wait(kLongWaitMs);
            }
            return CANCELED;
        });
    }
    ~HeldTask() { EntryHandler::setDriverForTesting(nullptr); }
    bool started() const { return started_; }

private:
    std::atomic<bool> started_{false};
};

// The download's result, or -1 when the deadline passes first: a test that
// would wait for ever fails instead.
int ResultWithin(const std::shared_future<Result>& future) {
    return future.wait_for(downloader_test::kDeadline) == std::future_status::ready ? future.get()
                                                                                    : -1;
}

// onFinish's code and thread, and the downloader's state inside it.
struct FinishRecord {
    std::atomic<int> calls{0};
    std::atomic<int> code{-1};
    std::atomic<bool> onCallerThread{false};
    std::atomic<int> stateInside{-1};

    Downloader::FinishCallback callback(const Downloader* downloader = nullptr) {
        const std::thread::id caller = std::this_thread::get_id();
        return [this, caller, downloader](Result result) {
            code = result;
            onCallerThread = std::this_thread::get_id() == caller;
            if (downloader != nullptr) {
                stateInside = downloader->state();
            }
            ++calls;
        };
    }
};

TEST(DownloaderTest, DefaultSettings) {
    Downloader downloader;
    EXPECT_EQ(downloader.threadNum(), 1);
    EXPECT_EQ(downloader.diskCacheSize(), 20971520);
    EXPECT_EQ(downloader.maxDownloadSpeed(), -1);
    EXPECT_EQ(downloader.networkConnectionTimeout(), 8000);
    EXPECT_EQ(downloader.networkTimeout(), 0);
    EXPECT_EQ(downloader.fetchFileInfoRetryTimes(), 1);
    EXPECT_EQ(downloader.tmpFileExpiredTime(), -1);
    EXPECT_TRUE(downloader.redirectedUrlCheckEnabled());
    EXPECT_FALSE(downloader.contentMd5Enabled());
    EXPECT_FALSE(downloader.diskIOWatcher());
    SlicePolicy policy = SLICE_POLICY_DIRECT;
    int64_t value = -1;
    downloader.slicePolicy(policy, value);
    EXPECT_EQ(policy, SLICE_POLICY_AUTO);
    EXPECT_EQ(value, 0);
    HashVerifyPolicy hashPolicy = HASH_VERIFY_IF_SIZE_UNKNOWN;
    HashType type = HASH_TYPE_SHA1;
    std::string hash = "x";
    downloader.hashVerifyPolicy(hashPolicy, type, hash);
    EXPECT_EQ(hashPolicy, HASH_VERIFY_ALWAYS);
    EXPECT_EQ(type, HASH_TYPE_MD5);
    EXPECT_EQ(hash, "");
    const std::multimap<std::string, std::string> userAgent{
        {"User-Agent", "TQR/1.0 (Windows; en-us)"}};
    EXPECT_EQ(downloader.httpHeaders(), userAgent);
    EXPECT_EQ(downloader.url(), "");
    EXPECT_EQ(downloader.targetFilePath(), "");
    EXPECT_EQ(downloader.stopEvent(), nullptr);
    EXPECT_EQ(downloader.currentDownloadSpeed(), 0);
    EXPECT_EQ(downloader.state(), DOWNLOAD_STATE_IDLE);
    EXPECT_FALSE(downloader.isDownloading());
    EXPECT_EQ(downloader.originFileSize(), -1);
    EXPECT_EQ(downloader.getLastDownloadedSize(), 0);
    EXPECT_EQ(downloader.httpCode(), 0);
    EXPECT_EQ(downloader.getDownloadTime(), 0.0);
}

TEST(DownloaderTest, SettersClampAndRefuse) {
    struct Row {
        const char* name;
        std::function<Result(Downloader&)> set;
        Result expected;
        std::function<int64_t(const Downloader&)> get;
        int64_t stored;
    };
    auto slicePolicy = [](const Downloader& d) {
        SlicePolicy policy;
        int64_t value;
        d.slicePolicy(policy, value);
        return policy * 1000000000LL + value;
    };
    const Row rows[] = {
        {"thread 0", [](Downloader& d) { return d.setThreadNum(0); }, SUCCESSED,
         [](const Downloader& d) { return d.threadNum(); }, 1},
        {"thread 100", [](Downloader& d) { return d.setThreadNum(100); }, SUCCESSED,
         [](const Downloader& d) { return d.threadNum(); }, 100},
        {"thread 101",
         [](Downloader& d) {
             d.setThreadNum(7);
             return d.setThreadNum(101);
         },
         INVALID_THREAD_NUM, [](const Downloader& d) { return d.threadNum(); }, 7},
        {"cache -5", [](Downloader& d) { return d.setDiskCacheSize(-5); }, SUCCESSED,
         [](const Downloader& d) { return d.diskCacheSize(); }, 0},
        {"speed 0", [](Downloader& d) { return d.setMaxDownloadSpeed(0); }, SUCCESSED,
         [](const Downloader& d) { return d.maxDownloadSpeed(); }, -1},
        {"speed 500", [](Downloader& d) { return d.setMaxDownloadSpeed(500); }, SUCCESSED,
         [](const Downloader& d) { return d.maxDownloadSpeed(); }, 500},
        {"connect 0", [](Downloader& d) { return d.setNetworkConnectionTimeout(0); }, SUCCESSED,
         [](const Downloader& d) { return d.networkConnectionTimeout(); }, 8000},
        {"network 0 keeps 5000",
         [](Downloader& d) {
             d.setNetworkTimeout(5000);
             return d.setNetworkTimeout(0);
         },
         SUCCESSED, [](const Downloader& d) { return d.networkTimeout(); }, 5000},
        {"retries -3", [](Downloader& d) { return d.setFetchFileInfoRetryTimes(-3); }, SUCCESSED,
         [](const Downloader& d) { return d.fetchFileInfoRetryTimes(); }, 1},
        {"expiry -9", [](Downloader& d) { return d.setTmpFileExpiredTime(-9); }, SUCCESSED,
         [](const Downloader& d) { return d.tmpFileExpiredTime(); }, -9},
        {"size policy 0", [](Downloader& d) { return d.setSlicePolicy(SLICE_POLICY_SIZE, 0); },
         SUCCESSED, slicePolicy, 1000000000LL + 10485760},
        {"count policy -5", [](Downloader& d) { return d.setSlicePolicy(SLICE_POLICY_COUNT, -5); },
         SUCCESSED, slicePolicy, 2000000001LL},
        {"auto policy 99", [](Downloader& d) { return d.setSlicePolicy(SLICE_POLICY_AUTO, 99); },
         SUCCESSED, slicePolicy, 0},
        {"direct policy -7",
         [](Downloader& d) { return d.setSlicePolicy(SLICE_POLICY_DIRECT, -7); }, SUCCESSED,
         slicePolicy, 3000000000LL - 7},
        {"policy 4",
         [](Downloader& d) {
             d.setSlicePolicy(SLICE_POLICY_COUNT, 3);
             return d.setSlicePolicy(static_cast<SlicePolicy>(4), 1);
         },
         INVALID_SLICE_POLICY, slicePolicy, 2000000003LL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Downloader downloader;
        EXPECT_EQ(row.set(downloader), row.expected);
        EXPECT_EQ(row.get(downloader), row.stored);
    }
}

TEST(DownloaderTest, StoresTheOtherSettings) {
    Downloader downloader;
    Event stop;
    EXPECT_EQ(downloader.setHashVerifyPolicy(HASH_VERIFY_IF_SIZE_UNKNOWN, static_cast<HashType>(9),
                                             "ABC"),
              SUCCESSED);
    EXPECT_EQ(downloader.setStopEvent(&stop), SUCCESSED);
    EXPECT_EQ(downloader.setRedirectedUrlCheckEnabled(false), SUCCESSED);
    EXPECT_EQ(downloader.setContentMd5Enabled(true), SUCCESSED);
    downloader.setDiskIOWatcher(true);
    EXPECT_EQ(downloader.setHttpHeaders({}), SUCCESSED);

    HashVerifyPolicy policy;
    HashType type;
    std::string hash;
    downloader.hashVerifyPolicy(policy, type, hash);
    EXPECT_EQ(policy, HASH_VERIFY_IF_SIZE_UNKNOWN);
    EXPECT_EQ(type, 9);
    EXPECT_EQ(hash, "ABC");
    EXPECT_EQ(downloader.stopEvent(), &stop);
    EXPECT_FALSE(downloader.redirectedUrlCheckEnabled());
    EXPECT_TRUE(downloader.contentMd5Enabled());
    EXPECT_TRUE(downloader.diskIOWatcher());
    EXPECT_TRUE(downloader.httpHeaders().empty());
}

TEST(DownloaderTest, StartRefusalsReportThroughFutureAndOnFinish) {
    struct Row {
        const char* name;
        std::string url;
        std::string target;
        Result expected;
    };
    const Row rows[] = {
        {"empty URL", "", "/tmp/file.bin", INVALID_URL},
        {"empty target", "http://127.0.0.1:9/file.bin", "", INVALID_TARGET_FILE_PATH},
        {"both empty", "", "", INVALID_URL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Downloader downloader;
        FinishRecord finish;
        auto future = downloader.start(row.url, row.target, finish.callback(), nullptr, nullptr);
        EXPECT_EQ(ResultWithin(future), row.expected);
        EXPECT_EQ(finish.calls, 1);
        EXPECT_EQ(finish.code, row.expected);
        EXPECT_FALSE(finish.onCallerThread);
        EXPECT_EQ(downloader.url(), "");
        EXPECT_EQ(downloader.targetFilePath(), "");
        EXPECT_FALSE(downloader.isDownloading());
    }
    // A refusal without onFinish only yields its code.
    Downloader downloader;
    EXPECT_EQ(ResultWithin(downloader.start("", "", nullptr, nullptr, nullptr)), INVALID_URL);
}

TEST(DownloaderTest, RunningDownloadRefusesStartAndSettings) {
    HeldTask held;
    halvorin_test::TempDir dir;
    Downloader downloader;
    FinishRecord finish;
    auto running = downloader.start("http://127.0.0.1:9/file.bin", (dir / "file.bin").string(),
                                    finish.callback(&downloader), nullptr, nullptr);
    ASSERT_TRUE(halvorin_test::WaitFor([&] { return held.started(); }));
    EXPECT_TRUE(downloader.isDownloading());
    EXPECT_EQ(downloader.state(), DOWNLOAD_STATE_DOWNLOADING);
    EXPECT_EQ(downloader.url(), "http://127.0.0.1:9/file.bin");

    // The running test comes before the argument tests.
    FinishRecord refused;
    auto refusal = downloader.start("", "", refused.callback(), nullptr, nullptr);
    EXPECT_EQ(ResultWithin(refusal), ALREADY_DOWNLOADING);
    EXPECT_EQ(refused.code, ALREADY_DOWNLOADING);
    EXPECT_EQ(downloader.url(), "http://127.0.0.1:9/file.bin");
    EXPECT_EQ(downloader.setThreadNum(4), ALREADY_DOWNLOADING);
    EXPECT_EQ(downloader.setDiskCacheSize(4), ALREADY_DOWNLOADING);
    EXPECT_EQ(downloader.setHashVerifyPolicy(HASH_VERIFY_ALWAYS, HASH_TYPE_MD5, "x"),
              ALREADY_DOWNLOADING);
    EXPECT_EQ(downloader.setSlicePolicy(SLICE_POLICY_COUNT, 2), SUCCESSED);
    EXPECT_EQ(downloader.setMaxDownloadSpeed(1000), SUCCESSED);
    EXPECT_EQ(downloader.threadNum(), 1);

    downloader.pause(true);
    EXPECT_EQ(downloader.state(), DOWNLOAD_STATE_PAUSED);
    EXPECT_TRUE(downloader.isDownloading());
    downloader.resume();
    EXPECT_EQ(downloader.state(), DOWNLOAD_STATE_DOWNLOADING);

    downloader.stop();
    EXPECT_EQ(ResultWithin(running), CANCELED);
    EXPECT_EQ(finish.calls, 1);
    EXPECT_EQ(finish.code, CANCELED);
    // onFinish runs before the state returns to idle.
    EXPECT_EQ(finish.stateInside, DOWNLOAD_STATE_DOWNLOADING);
    EXPECT_EQ(downloader.state(), DOWNLOAD_STATE_IDLE);
    EXPECT_EQ(downloader.originFileSize(), -1);
}

TEST(DownloaderTest, PauseAfterTheEndDoesNotBlockTheNextStart) {
    HeldTask held;
    halvorin_test::TempDir dir;
    Downloader downloader;
    const std::string target = (dir / "file.bin").string();
    auto first = downloader.start("http://127.0.0.1:9/a", target, nullptr, nullptr, nullptr);
    downloader.stop();
    ASSERT_EQ(ResultWithin(first), CANCELED);

    downloader.pause(true);
    downloader.resume();
    EXPECT_EQ(downloader.state(), DOWNLOAD_STATE_IDLE);
    auto second = downloader.start("http://127.0.0.1:9/b", target, nullptr, nullptr, nullptr);
    EXPECT_EQ(downloader.url(), "http://127.0.0.1:9/b");
    downloader.stop();
    EXPECT_EQ(ResultWithin(second), CANCELED);
}

TEST(DownloaderTest, StopRightAfterStartIsNotLost) {
    HeldTask held;
    halvorin_test::TempDir dir;
    Downloader downloader;
    auto future = downloader.start("http://127.0.0.1:9/a", (dir / "file.bin").string(), nullptr,
                                   nullptr, nullptr);
    downloader.stop();
    EXPECT_EQ(ResultWithin(future), CANCELED);
}

TEST(DownloaderTest, StopWithoutStartDoesNothing) {
    Downloader downloader;
    downloader.stop();
    downloader.pause(true);
    downloader.resume();
    EXPECT_EQ(downloader.state(), DOWNLOAD_STATE_IDLE);
}

TEST(DownloaderTest, GlobalInitMakesTheShareHandle) {
    Downloader::GlobalInit();
    Downloader::GlobalInit();
    EXPECT_NE(curlShareHandle(), nullptr);
}

class DownloaderDownloadTest : public downloader_test::DownloadTest {};

// One call of a callback: when, on which thread, with what.
struct Call {
    std::chrono::steady_clock::time_point time;
    std::thread::id thread;
    int64_t first = 0;
    int64_t second = 0;
};

class Calls {
public:
    void add(int64_t first, int64_t second = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(
            {std::chrono::steady_clock::now(), std::this_thread::get_id(), first, second});
    }
    std::vector<Call> all() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

std::set<std::thread::id> threadsOf(const std::vector<Call>& calls) {
    std::set<std::thread::id> threads;
    for (const Call& call : calls) {
        threads.insert(call.thread);
    }
    return threads;
}

TEST_F(DownloaderDownloadTest, CallbacksRunOnTheirOwnThreadsAndEndAtTheSize) {
    const std::string file = downloader_test::randomBytes(512 * 1024);
    downloader_test::TestFileServer server(file);
    server.pace = 200 * 1024;  // about 1.3 s: the speed task reports
    downloader_.setSlicePolicy(SLICE_POLICY_COUNT, 2);
    downloader_.setThreadNum(2);
    Calls finished;
    Calls progress;
    Calls speeds;
    auto future = start(
        server.url(), [&](Result result) { finished.add(result); },
        [&](int64_t total, int64_t downloaded) { progress.add(total, downloaded); },
        [&](int64_t speed) { speeds.add(speed); });
    ASSERT_EQ(resultOf(future), SUCCESSED);

    const auto finish = finished.all();
    const auto reports = progress.all();
    const auto speedReports = speeds.all();
    ASSERT_EQ(finish.size(), 1u);
    EXPECT_EQ(finish[0].first, SUCCESSED);
    ASSERT_GE(reports.size(), 2u);
    ASSERT_GE(speedReports.size(), 1u);

    // Each callback has a thread of its own, none of them the caller's.
    const auto progressThreads = threadsOf(reports);
    const auto speedThreads = threadsOf(speedReports);
    ASSERT_EQ(progressThreads.size(), 1u);
    ASSERT_EQ(speedThreads.size(), 1u);
    const std::set<std::thread::id> all = {std::this_thread::get_id(), finish[0].thread,
                                           *progressThreads.begin(), *speedThreads.begin()};
    EXPECT_EQ(all.size(), 4u);

    int64_t previous = 0;
    for (const Call& report : reports) {
        EXPECT_EQ(report.first, static_cast<int64_t>(file.size()));
        EXPECT_GE(report.second, previous);
        previous = report.second;
    }
    EXPECT_EQ(reports.back().second, static_cast<int64_t>(file.size()));
    EXPECT_LE(reports.back().time, finish[0].time);
    EXPECT_GT(speedReports.front().first, 0);
}

TEST_F(DownloaderDownloadTest, SpeedLimitHoldsForTheWholeDownload) {
    constexpr int64_t kLimit = 1024 * 1024;
    // Ahead of the limit by at most the download's tenth of a second and one
    // block, however many slices share it or follow one another.
    constexpr int64_t kAllowance = kLimit / 10 + 102400;
    const struct {
        const char* name;
        SlicePolicy policy;
        int64_t value;
        int threads;
        int64_t size;
    } rows[] = {
        {"two slices at once", SLICE_POLICY_COUNT, 2, 2, 2 * kLimit},
        // Each slice smaller than what a fresh allowance of its own would be.
        {"64 KiB slices, one after the other", SLICE_POLICY_SIZE, 64 * 1024, 1, kLimit / 2},
        {"64 KiB slices, four at once", SLICE_POLICY_SIZE, 64 * 1024, 4, kLimit / 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        downloader_test::TestFileServer server(downloader_test::randomBytes(row.size));
        downloader_.setSlicePolicy(row.policy, row.value);
        downloader_.setThreadNum(row.threads);
        downloader_.setMaxDownloadSpeed(kLimit);
        Calls progress;
        const auto begin = std::chrono::steady_clock::now();
        auto future = start(server.url(), nullptr, [&](int64_t total, int64_t downloaded) {
            progress.add(total, downloaded);
        });
        ASSERT_EQ(resultOf(future), SUCCESSED);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;

        // A busy machine can only make it slower.
        for (const Call& report : progress.all()) {
            const std::chrono::duration<double> elapsed = report.time - begin;
            EXPECT_LE(report.second, static_cast<int64_t>(kLimit * elapsed.count()) + kAllowance)
                << "at " << elapsed.count() << " s";
        }
        EXPECT_GE(took.count(), static_cast<double>(row.size - kAllowance) / kLimit);
        ASSERT_TRUE(std::filesystem::remove(target()));
    }
}

TEST_F(DownloaderDownloadTest, SendsTheDefaultUserAgentUnlessTheHeadersAreReplaced) {
    downloader_test::TestFileServer server(downloader_test::randomBytes(1000));
    ASSERT_EQ(download(server.url()), SUCCESSED);
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("user-agent"), "TQR/1.0 (Windows; en-us)");
    }

    server.raw().clearRequests();
    downloader_.setHttpHeaders({{"X-B", "2"}, {"X-A", "1"}});
    ASSERT_EQ(download(server.url()), SUCCESSED);
    for (const auto& request : server.requests()) {
        EXPECT_EQ(request.header("user-agent"), "");
        EXPECT_EQ(request.header("x-a"), "1");
        EXPECT_EQ(request.header("x-b"), "2");
    }
    EXPECT_TRUE(verbose_.contains("[downloader] CURLOPT_HTTPHEADER: X-A: 1."));
}

TEST_F(DownloaderDownloadTest, FileLargerThanTheBoundIsRefused) {
    constexpr int64_t kBound = 64 * 1024;
    const struct {
        const char* name;
        SlicePolicy policy;
        bool chunked;
        int64_t size;
        Result expected;
    } rows[] = {
        {"direct, with a length", SLICE_POLICY_DIRECT, false, 4 * kBound, SLICE_DOWNLOAD_FAILED},
        {"direct, chunked", SLICE_POLICY_DIRECT, true, 4 * kBound, SLICE_DOWNLOAD_FAILED},
        {"one slice, announced larger", SLICE_POLICY_COUNT, false, kBound + 1,
         CREATE_TARGET_FILE_FAILED},
        {"direct, exactly the bound", SLICE_POLICY_DIRECT, true, kBound, SUCCESSED},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        downloader_test::TestFileServer server(downloader_test::randomBytes(row.size));
        server.chunked = row.chunked;
        ASSERT_EQ(downloader_.setSlicePolicy(row.policy, 1), SUCCESSED);
        ASSERT_EQ(downloader_.setMaxFileSize(kBound), SUCCESSED);
        EXPECT_EQ(download(server.url()), row.expected);
        EXPECT_EQ(exists(target()), row.expected == SUCCESSED);
        if (exists(tmpPath())) {
            EXPECT_LE(std::filesystem::file_size(tmpPath()), static_cast<uintmax_t>(kBound));
        }
    }
    EXPECT_EQ(downloader_.maxFileSize(), kBound);
    EXPECT_EQ(downloader_.setMaxFileSize(-1), SUCCESSED);
    EXPECT_EQ(downloader_.maxFileSize(), 0);
}

TEST(ResultStringTest, NamesEveryCode) {
    struct Row {
        int code;
        const char* name;
    };
    const Row rows[] = {
        {0, "SUCCESSED"},
        {11, "ALREADY_DOWNLOADING"},
        {12, "CANCELED"},
        {32, "UNSURE_DOWNLOAD_COMPLETED"},
        {33, "REDIRECT_URL_DIFFERENT"},
        {34, "UNKNOWN_ERROR"},
        {35, "UNKNOWN_ERROR"},
        {37, "UNKNOWN_ERROR"},
        {-1, "UNKNOWN_ERROR"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_STREQ(GetResultString(row.code), row.name);
    }
}

TEST(EventTest, WaitsAndWakes) {
    Event event;
    EXPECT_FALSE(event.isSetted());
    EXPECT_FALSE(event.wait(0));
    EXPECT_FALSE(event.wait(-5));
    EXPECT_FALSE(event.wait(10));

    Event initiallySet(true);
    EXPECT_TRUE(initiallySet.wait(50));
    EXPECT_TRUE(initiallySet.wait(0));  // manual reset: it stays set
    initiallySet.unset();
    EXPECT_FALSE(initiallySet.isSetted());

    std::thread setter([&] { event.set(); });
    EXPECT_TRUE(event.wait(kLongWaitMs));
    setter.join();
    EXPECT_TRUE(event.isSetted());
}

TEST(LogOutputTest, LongLinesReachBothOutputsWhole) {
    std::vector<std::string> debugOutput;
    standin::SetDebugOutputSinkForTesting(
        [&](const std::string& text) { debugOutput.push_back(text); });
    downloader_test::LogLines sink;
    const std::string path(3000, 'p');

    writeLog(sink.sink(), "[downloader] Target file path: %s.", path.c_str());
    writeLog(sink.sink(), nullptr);
    writeLog(nullptr, "[downloader] %s", "no sink");
    standin::SetDebugOutputSinkForTesting(nullptr);

    const std::string expected = "[downloader] Target file path: " + path + ".";
    EXPECT_EQ(sink.lines(), std::vector<std::string>{expected});
    EXPECT_EQ(debugOutput, (std::vector<std::string>{expected, "[downloader] no sink"}));
}

}  // namespace
