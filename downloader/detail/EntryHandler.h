#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "downloader/DownloaderTypes.h"

namespace DOWNLOADER {

struct DownloadContext;
class SliceManager;
class ProgressHandler;
class SpeedHandler;
class DiskIOWatcher;
class ScopedCurl;

// The answer of one file-information request.
struct FileInfo {
    bool acceptRanges = true;
    int64_t contentLength = -1;  // -1: not given
    std::string contentMd5;
    std::string redirectUrl;
};

// One download task: started by Downloader::start(), it runs its driver on a
// thread of its own and then ends the download in a fixed order: the done
// event is set, the speed, progress and disk-busy tasks and the slice manager
// are released, the transfer group is cleaned up, onFinish is called and the
// state returns to idle.
//
// pause(), resume(), stop(), state() and the getters come from the caller's
// thread and touch only atomics, the done event and the slice manager's
// totals. The destructor waits for the task to end; it does not stop it.
// Not copyable.
class EntryHandler {
public:
    using Driver = std::function<Result(EntryHandler&)>;

    EntryHandler();
    virtual ~EntryHandler();
    EntryHandler(const EntryHandler&) = delete;
    EntryHandler& operator=(const EntryHandler&) = delete;

    // Clears the done event and the stop and paused flags, sets the state to
    // downloading and runs run() on a thread of its own. A stop that comes
    // right after is therefore not lost.
    std::shared_future<Result> start(DownloadContext* context);
    // The task body.
    Result run();
    // The drivers (SLICE_POLICY_DIRECT, and the sliced policies).
    Result downloadDirect();
    Result downloadSliced();

    int state() const { return state_.load(); }
    // Pause and resume act only on a task that has not ended.
    void pause();
    void resume();
    // Ends the download: sets the stop flag and the done event and waits until
    // the task is idle, for at most about one second. Does nothing while the
    // done event is set (nothing transferring, or a stop under way).
    void stop();
    bool isStopRequested() const { return stop_.load(); }
    bool isPaused() const { return paused_.load(); }
    // Shares a changed maxDownloadSpeed among the running slices.
    void setMaxDownloadSpeed();

    long httpCode() const { return httpCode_.load(); }
    double downloadTime() const { return downloadTime_.load(); }
    // The slice manager's total size; -1 without a slice manager.
    int64_t originFileSize() const;
    // The slice manager's resumed size; 0 without a slice manager.
    int64_t lastDownloadedSize() const;
    std::shared_ptr<SliceManager> sliceManager() const;
    DownloadContext* context() const { return context_; }

    // Replaces both drivers of every task started afterwards (null restores
    // them), so tests can hold a task in a chosen state.
    static void setDriverForTesting(Driver driver);

private:
    void setSliceManager(std::shared_ptr<SliceManager> manager);

    std::shared_future<Result> future_;
    DownloadContext* context_ = nullptr;
    mutable std::mutex sliceManagerMutex_;
    std::shared_ptr<SliceManager> sliceManager_;  // guarded by sliceManagerMutex_
    std::shared_ptr<ProgressHandler> progressHandler_;
    std::shared_ptr<DiskIOWatcher> diskIOWatcher_;
    std::shared_ptr<SpeedHandler> speedHandler_;
    CURLM* multi_ = nullptr;
    std::shared_ptr<ScopedCurl> fileInfoHandle_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> paused_{false};
    std::atomic<int> state_{DOWNLOAD_STATE_IDLE};
    std::atomic<long> httpCode_{0};
    std::atomic<double> downloadTime_{0.0};
};

}  // namespace DOWNLOADER
