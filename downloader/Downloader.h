// One file download over HTTP(S): resumable, optionally split into byte-range
// slices that transfer in parallel.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "downloader/DownloaderExport.h"
#include "downloader/DownloaderTypes.h"
#include "downloader/Event.h"

namespace DOWNLOADER {

struct DownloadContext;

// One download: its settings, start, pause, resume, stop and state.
//
// Set the settings before start(); only setMaxDownloadSpeed() is meant to act on
// a running download. The operations are meant to be called from one
// controlling thread; the callbacks run on the download's own threads (see
// start()). None of the operations throws for bad arguments: a refused setter
// returns its code and stores nothing.
//
// The object holds one pointer to its private context, so its size never
// changes. Destroying a running downloader waits until its task has ended but
// does not stop it: call stop() first. Not copyable.
class DOWNLOADER_API Downloader {
public:
    using FinishCallback = std::function<void(Result)>;
    using ProgressCallback = std::function<void(int64_t total, int64_t downloaded)>;
    using SpeedCallback = std::function<void(int64_t bytesPerSecond)>;
    using OutputCallback = std::function<void(const std::string&)>;

    Downloader();
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Optional process-wide set-up: the first call initialises libcurl and the
    // share handle (DNS and TLS session caches) used by every transfer. Call it
    // from one thread before any download; start() does it otherwise.
    static void GlobalInit();
    // Releases the share handle and libcurl. No download may run or start
    // afterwards; a later GlobalInit() does nothing.
    static void GlobalUnInit();

    // --- settings -----------------------------------------------------------

    // Refused while running; below 1 stores 1; above 100 is refused.
    Result setThreadNum(int threadNum);
    // Refused while running; negative stores 0. Bytes, shared out among the
    // running transfers.
    Result setDiskCacheSize(int bytes);
    // Bytes per second; 0 or negative means no limit. The limit holds for the
    // whole download, however many transfers share it; a running download
    // takes a new limit at once.
    Result setMaxDownloadSpeed(int bytesPerSecond);
    // Milliseconds; below 1 stores 8000.
    Result setNetworkConnectionTimeout(int ms);
    // Milliseconds for a whole transfer; below 1 keeps the stored value.
    Result setNetworkTimeout(int ms);
    // Extra attempts of the file-information request; below 1 stores 1.
    Result setFetchFileInfoRetryTimes(int times);
    // AUTO stores 0; SIZE: 0 or less stores 10485760; COUNT: 0 or less stores
    // 1; DIRECT stores the value; other policies are refused.
    Result setSlicePolicy(SlicePolicy policy, int64_t value);
    // Refused while running. An empty expected hash switches the check off.
    Result setHashVerifyPolicy(HashVerifyPolicy policy, HashType type, const std::string& hash);
    // Seconds after which a resume index is too old; negative: never.
    Result setTmpFileExpiredTime(int seconds);
    // Refused while running. The most bytes the file may hold; 0 or negative:
    // no bound. A file that the server announces larger is not created
    // (CREATE_TARGET_FILE_FAILED); bytes that would grow it past the bound are
    // refused and the transfer fails (SLICE_DOWNLOAD_FAILED).
    Result setMaxFileSize(int64_t bytes);
    Result setRedirectedUrlCheckEnabled(bool enabled);
    Result setContentMd5Enabled(bool enabled);
    // A CA bundle file for every request; empty: the system's store.
    Result setCAPath(const std::string& path);
    // A stop signal owned by the caller; null for none.
    Result setStopEvent(Event* event);
    // DNS-over-HTTPS resolvers tried after name-resolution failures; an empty
    // list keeps the stored one.
    Result setDohUrlList(std::vector<std::string> urls);
    // Replaces every extra request header, the default User-Agent included.
    Result setHttpHeaders(const std::multimap<std::string, std::string>& headers);
    void setDiskIOWatcher(bool enabled);
    // Sinks of the verbose and the error log lines (each line begins with
    // "[downloader]"); they run on whichever download thread logs.
    void setVerboseOutput(OutputCallback output);
    void setErrorOutput(OutputCallback output);

    int threadNum() const;
    int diskCacheSize() const;
    int maxDownloadSpeed() const;
    int networkConnectionTimeout() const;
    int networkTimeout() const;
    int fetchFileInfoRetryTimes() const;
    int tmpFileExpiredTime() const;
    int64_t maxFileSize() const;
    bool redirectedUrlCheckEnabled() const;
    bool contentMd5Enabled() const;
    bool diskIOWatcher() const;
    void slicePolicy(SlicePolicy& policy, int64_t& value) const;
    void hashVerifyPolicy(HashVerifyPolicy& policy, HashType& type, std::string& hash) const;
    std::multimap<std::string, std::string> httpHeaders() const;
    std::string url() const;
    std::string targetFilePath() const;
    Event* stopEvent() const;
    // Bytes per second, as last summed by the running download.
    int currentDownloadSpeed() const;

    // --- the download ---------------------------------------------------------

    // Idle when no download was started.
    DownloadState state() const;
    // A download exists and is not idle (a paused one counts).
    bool isDownloading() const;
    // The file's size; -1 before it is known and after the download ended.
    int64_t originFileSize() const;
    // Bytes that a resumed download found already written; not the progress.
    int64_t getLastDownloadedSize() const;
    // The last HTTP response code; 0 when no download was started.
    long httpCode() const;
    // Seconds of transfer time added up by a direct download.
    double getDownloadTime() const;

    // Downloads url into targetFilePath (UTF-8). Refused with
    // ALREADY_DOWNLOADING while running, INVALID_URL for an empty URL and
    // INVALID_TARGET_FILE_PATH for an empty path: a refusal stores nothing,
    // calls onFinish with the code on a thread of its own and yields it.
    //
    // Otherwise the download runs on a thread of its own. onFinish runs once on
    // that thread at the end, before the state returns to idle (so a start from
    // inside it is refused); onProgress runs every 50 ms and onSpeed every
    // 500 ms when the speed changed, each on a thread of its own. A callback
    // must not destroy the downloader. Empty callbacks are not called.
    std::shared_future<Result> start(const std::string& url, const std::string& targetFilePath,
                                     FinishCallback onFinish, ProgressCallback onProgress,
                                     SpeedCallback onSpeed);
    // Stops the download; returns when it is idle or after about one second.
    void stop();
    // The argument has no effect.
    void pause(const bool& unused);
    void resume();

private:
    DownloadContext* context_;
};

}  // namespace DOWNLOADER
