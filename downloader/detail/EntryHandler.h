#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "downloader/DownloaderTypes.h"
#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace DOWNLOADER {

struct DownloadContext;
class SliceManager;
class ProgressHandler;
class SpeedHandler;
class DiskIOWatcher;
class ScopedCurl;

// The answer of one file-information request: the headers of the final
// response (those of redirects are dropped).
struct FileInfo {
    bool acceptRanges = true;
    int64_t contentLength = -1;  // -1: not given
    std::string contentMd5;
    std::string redirectUrl;
    std::string contentEncoding;  // "" when none
    std::string etag;             // "" when none
    std::string lastModified;

    // What names this version of the file (SliceManager::validatorOf): the
    // strong ETag, else Last-Modified; "" when the answer gave neither.
    std::string validator() const;
};

// One download task: started by Downloader::start(), it takes the target's
// lock (TargetLock; a target that another download holds ends the task at once
// with ALREADY_DOWNLOADING), runs its driver on a thread of its own and then
// ends the download in a fixed order: the done event is set, the speed,
// progress and disk-busy tasks are released, the transfer group is emptied and
// cleaned up, the slice manager is released, the target's lock is released,
// onFinish is called and the state returns to idle.
//
// pause(), resume(), stop(), state() and the getters come from the caller's
// thread and touch only atomics, the done event, the slice manager's totals
// and the wake-up of the transfer group under way (curl_multi_wakeup, which
// any thread may call). The destructor waits for the task to end; it does not
// stop it. Not copyable.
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
    [[nodiscard]] Result downloadDirect();
    [[nodiscard]] Result downloadSliced();
    // One HEAD request for url on the task's file-information handle; info
    // takes the final response's headers. 0, or the libcurl code of the
    // failure (CURLE_RECV_ERROR for an HTTP status other than 200 and 350,
    // CURLE_ABORTED_BY_CALLBACK when stopped). A stop ends it at once.
    [[nodiscard]] int fetchFileInfo(const std::string& url, FileInfo& info);

    int state() const { return state_.load(); }
    // Pause and resume act only on a task that has not ended.
    void pause();
    void resume();
    // Ends the download: sets the stop flag and the done event and waits until
    // the task is idle, for at most about one second. Does nothing while the
    // done event is set (nothing transferring, or a stop under way).
    void stop();
    bool isStopRequested() const { return stop_.load(); }
    // A changed maxDownloadSpeed becomes the limit of the download under way.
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
    // Runs the file-information request in the transfer group (made when
    // there is none), so that stop() can wake it and its connection stays
    // open for the transfers. The handle leaves the group when it ends.
    CURLcode performFileInfoRequest(CURL* easy);
    static size_t onFileInfoHeader(char* data, size_t size, size_t count, void* user);
    // The group that stop() wakes (null: none).
    void setWakeGroup(CURLM* group);
    // Makes the transfer group when there is none, for stop() to wake; false
    // when libcurl cannot make it. The file-information request and the
    // transfers of one task share the group, and with it the connections that
    // libcurl keeps open, so that a download from one server needs no second
    // connection (nor TLS handshake) for its first transfer.
    [[nodiscard]] bool openTransferGroup();
    // Takes every transfer out of the group and cleans it up.
    void closeTransferGroup();
    // The steps of the sliced driver, in order.
    void logSlicedSettings() const;
    // The file-information request, tried again after a failure as the
    // context allows (rotating the DNS-over-HTTPS resolvers after a failed
    // resolution): SUCCESSED, CANCELED or FETCH_FILE_INFO_FAILED.
    [[nodiscard]] Result fetchFileInfoWithRetries(FileInfo& info);
    // Restores the plan from the resume index, or makes a fresh one. Returns
    // the download's result when it ends here: a restored plan that was
    // complete and is now finished, or a plan that could not be made; none
    // when the plan is to be transferred.
    [[nodiscard]] std::optional<Result> restoreOrPlan(SliceManager& manager, const FileInfo& info);
    // Starts up to threadNum idle slices, each with its share of the cache;
    // returns how many started.
    [[nodiscard]] int startFirstSlices(SliceManager& manager);
    // The transfer loop: runs until no transfer runs (nor is paused), a stop,
    // or a failure of the group; starts an idle slice as a transfer ends.
    // Returns whether a transfer (or the group) failed.
    [[nodiscard]] bool runSlicedTransfers(SliceManager& manager);
    // Reads the slice transfers that ended; true when one of them failed.
    [[nodiscard]] bool readEndedSliceTransfers();
    // Starts the next idle slice (finishing the ended ones first) with its
    // share of the cache among running + 1 transfers.
    void startNextSlice(SliceManager& manager, int& running);
    // After a transfer was started while none ran: lets it begin at once (it
    // may end at once) or logs why it could not start. It counts as running
    // for this turn, so that the loop reads how it ended.
    void beginLoneTransfer(Result started, int& running);
    // Starts the progress and speed tasks when their callbacks are set, and
    // the disk-busy watcher when asked for (withDiskWatcher).
    void startWatchers(const std::shared_ptr<SliceManager>& manager, bool withDiskWatcher);
    // While paused, waits in steps until resumed or stopped.
    void waitWhilePaused();
    // Runs the started transfers until libcurl stops asking for more at once;
    // returns how many run, but at least 1, so that the transfer loop reads
    // transfers that ended at once.
    int beginTransfers();
    // Finishes the file with verification: SUCCESSED (HTTP code 200),
    // CANCELED when stopped, else finishing's result.
    [[nodiscard]] Result finishDownload(SliceManager& manager, bool endedCleanly);
    // The transfer loop's step: releases the transfers held for the speed
    // limit that are due, curl_multi_perform, then curl_multi_poll while
    // transfers run (until the next held one is due, at most 1000 ms).
    CURLMcode performAndPoll(SliceManager& manager, int& running);
    // Calls ended(easy, code, status, slice) for every transfer that ended
    // (slice: its Slice, null for none).
    template <typename Ended>
    void forEachEndedTransfer(Ended ended);
    // The stop flag or the caller's stop event.
    bool isCancelled() const;

    std::shared_future<Result> future_;
    DownloadContext* context_ = nullptr;
    mutable PULIB::Mutex sliceManagerMutex_;
    std::shared_ptr<SliceManager> sliceManager_ GUARDED_BY(sliceManagerMutex_);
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
    PULIB::Mutex wakeMutex_;
    CURLM* wakeGroup_ GUARDED_BY(wakeMutex_) = nullptr;
};

}  // namespace DOWNLOADER
