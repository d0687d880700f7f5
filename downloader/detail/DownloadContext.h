#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "downloader/DownloaderTypes.h"
#include "downloader/Event.h"

namespace DOWNLOADER {

class EntryHandler;

// Everything one Downloader holds: its settings, callbacks and current task.
//
// Written by the Downloader on the controlling thread and read by the task
// without a lock, so only settings set before start() reach a download; the
// exceptions are the atomic members, which running threads share.
struct DownloadContext {
    using OutputCallback = std::function<void(const std::string&)>;

    DownloadContext();

    bool redirectedUrlCheckEnabled = true;
    bool contentMd5Enabled = false;
    int32_t threadNum = 1;
    int32_t diskCacheSize = 20971520;              // bytes
    std::atomic<int32_t> maxDownloadSpeed{-1};     // bytes per second; -1: no limit
    std::atomic<int32_t> currentDownloadSpeed{0};  // bytes per second, set by the speed task
    int32_t tmpFileExpiredTime = -1;               // seconds; negative: never
    int32_t fetchFileInfoRetryTimes = 1;
    int32_t networkConnectionTimeout = 8000;  // ms
    int32_t networkTimeout = 0;               // ms; 0: none
    SlicePolicy slicePolicy = SLICE_POLICY_AUTO;
    int64_t slicePolicyValue = 0;
    int64_t maxFileSize = 0;  // bytes the file may hold; 0: no bound
    HashVerifyPolicy hashVerifyPolicy = HASH_VERIFY_ALWAYS;
    HashType hashType = HASH_TYPE_MD5;
    std::string hashValue;  // expected hash as text; empty: no check
    std::function<void(Result)> onFinish;
    std::function<void(int64_t, int64_t)> onProgress;
    std::function<void(int64_t)> onSpeed;
    OutputCallback verboseOutput;
    OutputCallback errorOutput;
    Event doneEvent{true};       // set whenever no task is transferring
    Event* stopEvent = nullptr;  // the caller's, not owned
    std::string url;             // UTF-8
    std::string targetFilePath;  // UTF-8, native separators
    std::string caPath;
    std::vector<std::string> dohUrlList;
    std::string currentDohUrl;
    std::multimap<std::string, std::string> httpHeaders;
    bool diskIOWatcher = false;
    std::atomic<double> diskBusyPercent{0.0};
    std::shared_ptr<EntryHandler> entryHandler;

    // True when the download should end: the done event or the caller's stop
    // event is set.
    bool isStopRequested() const;
};

}  // namespace DOWNLOADER
