// The two drivers of a download task and their transfer loops.
#include <algorithm>
#include <chrono>
#include <optional>

#include "downloader/detail/CurlOptions.h"
#include "downloader/detail/DiskIOWatcher.h"
#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/EntryHandler.h"
#include "downloader/detail/FileUtil.h"
#include "downloader/detail/Log.h"
#include "downloader/detail/ProgressHandler.h"
#include "downloader/detail/Slice.h"
#include "downloader/detail/SliceManager.h"
#include "downloader/detail/SpeedHandler.h"
#include "pulib/NetUtil.h"

namespace DOWNLOADER {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kProgressSaveInterval = std::chrono::milliseconds(2000);
// A save of a large plan takes long: the next one waits at least this many
// times as long, so that saves never take more than a small share of the
// download's time (an index grows with the plan, and a plan of many slices
// also takes longer to transfer).
constexpr int kSaveCostFactor = 20;
constexpr int kPollTimeoutMs = 1000;
constexpr int kPauseStepMs = 50;
constexpr int kDiskWatchPeriodMs = 1000;
// The two results without a name.
constexpr auto kDirectResolveFailed = static_cast<Result>(35);
constexpr auto kEmptyTargetNotCreated = static_cast<Result>(37);

// When the progress is saved: more than the interval after the last save,
// and later still after a save that took long.
class ProgressSaver {
public:
    ProgressSaver() : due_(Clock::now() + kProgressSaveInterval) {}

    void saveIfDue(SliceManager& manager) {
        const auto begin = Clock::now();
        if (begin <= due_) {
            return;
        }
        manager.saveProgress();
        const auto end = Clock::now();
        due_ = end + std::max<Clock::duration>(kProgressSaveInterval,
                                               (end - begin) * kSaveCostFactor);
    }

private:
    Clock::time_point due_;
};

void logSpeedLimit(const DownloadContext& context) {
    writeLog(context.verboseOutput, "[downloader] Max speed of the download: %ld.",
             static_cast<long>(context.maxDownloadSpeed.load()));
}

}  // namespace

void EntryHandler::startWatchers(const std::shared_ptr<SliceManager>& manager,
                                 bool withDiskWatcher) {
    if (context_->onProgress) {
        progressHandler_ = std::make_shared<ProgressHandler>(context_, manager);
    }
    if (context_->onSpeed) {
        speedHandler_ = std::make_shared<SpeedHandler>(context_, manager);
    }
    if (withDiskWatcher && context_->diskIOWatcher) {
        diskIOWatcher_ = std::make_shared<DiskIOWatcher>(
            context_, utf8ToWide(context_->targetFilePath), kDiskWatchPeriodMs);
        diskIOWatcher_->start();
    }
}

void EntryHandler::waitWhilePaused() {
    while (paused_.load() && !context_->isStopRequested()) {
        if (context_->doneEvent.wait(kPauseStepMs)) {
            return;
        }
    }
}

CURLMcode EntryHandler::performAndPoll(SliceManager& manager, int& running) {
    manager.releaseDueTransfers();
    CURLMcode code = curl_multi_perform(multi_, &running);
    if (code == CURLM_OK && running > 0) {
        // Transfers held for their speed limit (perhaps just now) go on when
        // due: the poll ends by then.
        const auto nextDue = manager.releaseDueTransfers();
        int timeoutMs = kPollTimeoutMs;
        if (nextDue < std::chrono::milliseconds(kPollTimeoutMs)) {
            timeoutMs =
                static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(nextDue).count());
        }
        code = curl_multi_poll(multi_, nullptr, 0, timeoutMs, nullptr);
    }
    return code;
}

int EntryHandler::beginTransfers() {
    int running = 0;
    while (curl_multi_perform(multi_, &running) == CURLM_CALL_MULTI_PERFORM) {
    }
    writeLog(context_->verboseOutput, "[downloader] Start downloading.");
    // A transfer may have ended already (a refused scheme, a name that failed
    // to resolve at once); the loop must still read how, so it runs a turn.
    return std::max(running, 1);
}

Result EntryHandler::finishDownload(SliceManager& manager, bool endedCleanly) {
    Result result = manager.finish(true, endedCleanly);
    if (result == SUCCESSED) {
        writeLog(context_->verboseOutput, "[downloader] All success!");
        httpCode_ = 200;
    } else if (isCancelled()) {
        result = CANCELED;
    }
    return result;
}

template <typename Ended>
void EntryHandler::forEachEndedTransfer(Ended ended) {
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        long status = 0;
        curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status);
        const CURLcode code = message->data.result;
        Slice* slice = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slice);
        if (slice != nullptr) {
            slice->endTransfer(code, status);
        }
        ended(message->easy_handle, code, status, slice);
    }
}

Result EntryHandler::downloadSliced() {
    logSlicedSettings();
    httpCode_ = 0;
    // Made before the file-information request, so that the request's
    // connection stays in the group for the first transfer.
    if (!openTransferGroup()) {
        writeLog(context_->verboseOutput, "[downloader] curl_multi_init failed.");
        return INIT_CURL_MULTI_FAILED;
    }
    FileInfo info;
    const Result fetched = fetchFileInfoWithRetries(info);
    if (fetched != SUCCESSED) {
        return fetched;
    }

    // The plan is made before the caller's thread can see it.
    auto manager = std::make_shared<SliceManager>(context_, info.redirectUrl);
    if (info.contentLength == 0) {
        writeLog(context_->errorOutput, "[downloader] File size is 0.");
        // What an earlier attempt left is of no use now.
        manager->discard();
        return createFile(context_->targetFilePath, 0) ? SUCCESSED : kEmptyTargetNotCreated;
    }
    if (const std::optional<Result> ended = restoreOrPlan(*manager, info)) {
        return *ended;
    }
    if (isCancelled()) {
        // Stopped while the plan was made or verified: nothing to transfer.
        return CANCELED;
    }
    setSliceManager(manager);

    if (startFirstSlices(*manager) == 0) {
        writeLog(context_->errorOutput, "[downloader] No available slice.");
        closeTransferGroup();
        setSliceManager(nullptr);
        return UNKNOWN_ERROR;
    }
    startWatchers(manager, true);
    const bool failed = runSlicedTransfers(*manager);
    writeLog(context_->verboseOutput, "[downloader] Downloading end.");

    // Without a size only a clean end says the file is whole.
    const bool endedCleanly = !failed && !isCancelled() && !context_->isStopRequested();
    closeTransferGroup();
    return finishDownload(*manager, endedCleanly);
}

void EntryHandler::logSlicedSettings() const {
    const DownloadContext& context = *context_;
    writeLog(context.verboseOutput, "[downloader] URL: %s.",
             PULIB::UrlWithoutUserInfo(context.url).c_str());
    writeLog(context.verboseOutput, "[downloader] Thread number: %d.", context.threadNum);
    writeLog(context.verboseOutput, "[downloader] Disk Cache Size: %ld.",
             static_cast<long>(context.diskCacheSize));
    writeLog(context.verboseOutput, "[downloader] Target file path: %s.",
             context.targetFilePath.c_str());
}

Result EntryHandler::fetchFileInfoWithRetries(FileInfo& info) {
    DownloadContext& context = *context_;
    for (int attempt = 0, resolver = -1;;) {
        const int code = fetchFileInfo(context.url, info);
        if (code == CURLE_OK) {
            return SUCCESSED;
        }
        writeLog(context.errorOutput,
                 "[downloader][%d] Fetching file size failed, url: %s, code: %ld, doh_url: %s",
                 attempt + 1, PULIB::UrlWithoutUserInfo(context.url).c_str(),
                 static_cast<long>(code), context.currentDohUrl.c_str());
        if (code == CURLE_COULDNT_RESOLVE_HOST && !context.dohUrlList.empty()) {
            ++resolver;
            context.currentDohUrl =
                context.dohUrlList[static_cast<size_t>(resolver) % context.dohUrlList.size()];
        }
        if (isCancelled()) {
            writeLog(context.errorOutput, "[downloader] fetchFileInfo user stop is setted.");
            return CANCELED;
        }
        if (++attempt > context.fetchFileInfoRetryTimes) {
            writeLog(context.errorOutput, "[downloader] Fetch file size failed.");
            return FETCH_FILE_INFO_FAILED;
        }
    }
}

std::optional<Result> EntryHandler::restoreOrPlan(SliceManager& manager, const FileInfo& info) {
    const DownloadContext& context = *context_;
    writeLog(context.verboseOutput, "[downloader] Content MD5: %s.", info.contentMd5.c_str());
    writeLog(context.verboseOutput, "[downloader] Redirect URL: %s.", info.redirectUrl.c_str());
    manager.setValidator(info.validator());
    manager.setContentEncoding(info.contentEncoding);
    const auto makeFreshPlan = [&]() -> std::optional<Result> {
        manager.setFileSize(info.contentLength);
        manager.setContentMd5(info.contentMd5);
        const Result created = manager.createTmpFile(info.acceptRanges);
        return created == SUCCESSED ? std::nullopt : std::optional<Result>(created);
    };
    if (manager.loadIndexFile(info.contentLength, info.contentMd5) != SUCCESSED) {
        return makeFreshPlan();
    }
    // A plan restored whole needs no transfer. A fresh plan always does, so
    // it is not verified here: its empty file could only fail a hash (or, for
    // an empty file's hash, pass without a byte transferred).
    const Result ready = manager.verify(true, true);
    if (ready == SUCCESSED) {
        writeLog(context.errorOutput, "[downloader] All of slices been downloaded.");
        return manager.finish(false, true);
    }
    if (ready == HASH_VERIFY_NOT_PASS) {
        // Every byte arrived and the file is wrong: start afresh.
        manager.discard();
        return makeFreshPlan();
    }
    return std::nullopt;
}

int EntryHandler::startFirstSlices(SliceManager& manager) {
    const DownloadContext& context = *context_;
    const int firstCount = std::min(context.threadNum, manager.unfinishedCount());
    int64_t cachePerSlice = context.diskCacheSize;
    if (firstCount > 0) {
        cachePerSlice = context.diskCacheSize / firstCount;
    }
    writeLog(context.verboseOutput, "[downloader] Disk cache per slice: %ld.",
             static_cast<long>(cachePerSlice));
    // One limit for the whole download, which all its slices draw on.
    logSpeedLimit(context);

    int started = 0;
    while (started < context.threadNum) {
        auto slice = manager.nextIdleSlice(false, nullptr);
        if (!slice) {
            break;
        }
        const Result result = slice->start(multi_, cachePerSlice, context.caPath);
        if (result != SUCCESSED) {
            writeLog(context.errorOutput, "[downloader] Start slice failed: %s.",
                     GetResultString(result));
            continue;
        }
        ++started;
    }
    return started;
}

bool EntryHandler::runSlicedTransfers(SliceManager& manager) {
    const DownloadContext& context = *context_;
    ProgressSaver saver;
    int running = beginTransfers();
    bool failed = false;
    while (running > 0 || paused_.load()) {
        if (paused_.load()) {
            manager.resetSpeed();
            waitWhilePaused();
        }
        if (context.isStopRequested()) {
            break;
        }
        saver.saveIfDue(manager);
        const CURLMcode multiCode = performAndPoll(manager, running);
        if (multiCode != CURLM_OK) {
            writeLog(context.errorOutput, "[downloader] Transfer group failed: %d.",
                     static_cast<int>(multiCode));
            return true;
        }
        if (manager.isVersionChanged()) {
            // The plan expired: what the other transfers bring is of no use.
            return true;
        }
        if (manager.hasWriteFailed()) {
            // The file takes no more (a full disk): the download cannot
            // complete in this run, and what the other transfers bring could
            // not be kept either.
            return true;
        }
        if (running >= context.threadNum) {
            continue;
        }
        if (readEndedSliceTransfers()) {
            failed = true;
        }
        if (manager.isRangeIgnored()) {
            // The server sends the whole file whatever is asked: every
            // transfer goes, and one slice fetches the file from byte 0.
            manager.planWholeFile(multi_);
            failed = false;
            running = 0;
        }
        startNextSlice(manager, running);
    }
    return failed;
}

bool EntryHandler::readEndedSliceTransfers() {
    const DownloadContext& context = *context_;
    bool failed = false;
    forEachEndedTransfer([&](CURL*, CURLcode code, long status, const Slice* slice) {
        if (slice != nullptr && slice->hasWriteFailed()) {
            // libcurl's write error: the slice logged the write's own cause.
            failed = true;
        } else if (code != CURLE_OK) {
            writeLog(context.errorOutput, "[downloader] entry handler curl code = %d, %s\n",
                     static_cast<int>(code), curl_easy_strerror(code));
            httpCode_ = status;
            failed = true;
        } else if (!isGoodResponseCode(status)) {
            writeLog(context.errorOutput, "[downloader] entry handler HTTP code = %ld\n", status);
            httpCode_ = status;
            failed = true;
        }
    });
    return failed;
}

void EntryHandler::startNextSlice(SliceManager& manager, int& running) {
    const DownloadContext& context = *context_;
    auto slice = manager.nextIdleSlice(true, multi_);
    if (!slice) {
        return;
    }
    const Result result = slice->start(multi_, context.diskCacheSize / (running + 1), context.caPath);
    if (running == 0) {
        beginLoneTransfer(result, running);
    }
}

void EntryHandler::beginLoneTransfer(Result started, int& running) {
    if (started == SUCCESSED) {
        curl_multi_perform(multi_, &running);
    } else {
        writeLog(context_->errorOutput, "[downloader] Start slice downloading failed: %s.",
                 GetResultString(started));
    }
    running = std::max(running, 1);
}

Result EntryHandler::downloadDirect() {
    DownloadContext& context = *context_;
    writeLog(context.verboseOutput, "[downloader] URL: %s.",
             PULIB::UrlWithoutUserInfo(context.url).c_str());
    writeLog(context.verboseOutput, "[downloader] Disk Cache Size: %ld.",
             static_cast<long>(context.diskCacheSize));
    writeLog(context.verboseOutput, "[downloader] Target file path: %s.",
             context.targetFilePath.c_str());

    setSliceManager(nullptr);
    // An empty URL: the slice takes the context's.
    auto manager = std::make_shared<SliceManager>(&context, std::string());
    if (!openTransferGroup()) {
        writeLog(context.errorOutput, "[downloader] curl_multi_init failed.");
        return INIT_CURL_MULTI_FAILED;
    }
    const int64_t cache = context.diskCacheSize;
    writeLog(context.verboseOutput, "[downloader] Disk cache per slice: %ld.",
             static_cast<long>(cache));
    logSpeedLimit(context);

    // One slice from byte 0 in an empty temporary file: nothing is resumed.
    const Result created = manager->createTmpFile(false);
    if (created != SUCCESSED) {
        closeTransferGroup();
        return created;
    }
    setSliceManager(manager);
    auto slice = manager->nextIdleSlice(false, nullptr);
    if (!slice) {
        writeLog(context.errorOutput, "[downloader] No available slice.");
        closeTransferGroup();
        setSliceManager(nullptr);
        return UNKNOWN_ERROR;
    }
    const Result started = slice->start(multi_, cache, context.caPath);
    if (started != SUCCESSED) {
        writeLog(context.errorOutput, "[downloader] Start slice failed: %s.",
                 GetResultString(started));
        return UNKNOWN_ERROR;
    }
    startWatchers(manager, false);

    ProgressSaver saver;
    int running = beginTransfers();

    // A failure until a transfer ends with a good answer.
    Result outcome = SLICE_DOWNLOAD_FAILED;
    CURLcode lastCode = CURLE_OK;
    size_t resolver = 0;
    while (running > 0 || paused_.load()) {
        if (context.isStopRequested()) {
            outcome = CANCELED;
            break;
        }
        if (paused_.load() && running == 0) {
            // Nothing left to transfer: wait for resume or stop.
            waitWhilePaused();
            continue;
        }
        saver.saveIfDue(*manager);
        if (performAndPoll(*manager, running) != CURLM_OK) {
            break;
        }
        if (running != 0) {
            continue;
        }
        forEachEndedTransfer([&](CURL* easy, CURLcode code, long status, const Slice* ended) {
            lastCode = code;
            httpCode_ = status;
            if (ended != nullptr && ended->hasWriteFailed()) {
                // The bytes came and the file did not take them: logged by
                // the slice with the system's cause.
                outcome = FLUSH_TMP_FILE_FAILED;
            } else if (code == CURLE_OK && isGoodResponseCode(status)) {
                double seconds = 0.0;
                curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME, &seconds);
                downloadTime_ = downloadTime_.load() + seconds;
                outcome = SUCCESSED;
            } else {
                writeLog(context.errorOutput,
                         "[downloader] entry handler curl[%ld] result: %d, msg: %s\n", status,
                         static_cast<int>(code), curl_easy_strerror(code));
                outcome = code == CURLE_COULDNT_RESOLVE_HOST ? kDirectResolveFailed
                                                             : SLICE_DOWNLOAD_FAILED;
            }
        });
        if (lastCode == CURLE_COULDNT_RESOLVE_HOST && resolver < context.dohUrlList.size()) {
            // Each resolver once, in list order; the limit as it stands now.
            context.currentDohUrl = context.dohUrlList[resolver++];
            auto again = manager->runningSlice();
            const Result restarted =
                again ? again->start(multi_, cache, context.caPath) : UNKNOWN_ERROR;
            beginLoneTransfer(restarted, running);
        }
    }
    writeLog(context.verboseOutput, "[downloader] Downloading end.");
    closeTransferGroup();
    if (outcome != SUCCESSED) {
        return outcome;
    }
    return finishDownload(*manager, true);
}

}  // namespace DOWNLOADER
