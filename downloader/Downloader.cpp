/*
 * Implements the Downloader facade over a DownloadContext that the object owns. The setters
 * normalise or refuse their values and store them in that context, and the getters read them back.
 * Queries about the running download go to the EntryHandler kept in the context, with fixed
 * defaults when there is none. start() refuses a bad request through an asynchronous future;
 * otherwise it fills the per-download fields, replaces the previous EntryHandler and hands it the
 * context. stop, pause and resume forward to the current handler when one exists.
 */
#include "downloader/Downloader.h"

#include <utility>

#include "downloader/detail/CurlGlobal.h"
#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/EntryHandler.h"

namespace DOWNLOADER {

namespace {

// The bounds and defaults the setters fall back on: a thread count above 100 is refused, a
// connection timeout below 1 ms becomes 8000, and a SIZE slice of 0 or less becomes 10485760 bytes
// (10 × 1048576, that is 10 MiB).
constexpr int kMaxThreadNum = 100;
constexpr int kDefaultConnectionTimeoutMs = 8000;
constexpr int64_t kDefaultSliceSize = 10485760;

// The future of a refused start: onFinish gets the code on a thread of its own.
std::shared_future<Result> refuse(Result code, Downloader::FinishCallback onFinish) {
    // std::launch::async makes onFinish run on a new thread, never on the caller's. Because the
    // shared state comes from std::async, dropping the last copy of the returned future blocks
    // until that thread has returned.
    return std::async(std::launch::async,
                      [code, onFinish = std::move(onFinish)] {
                          if (onFinish) {
                              onFinish(code);
                          }
                          return code;
                      })
        .share();
}

}  // namespace

Downloader::Downloader() : context_(new DownloadContext) {}

Downloader::~Downloader() {
    // The task first: its destructor waits for the task, which uses the context.
    context_->entryHandler.reset();
    delete context_;
}

// Only the first call in the process does anything.
void Downloader::GlobalInit() { curlGlobalInit(); }

void Downloader::GlobalUnInit() { curlGlobalCleanup(); }

Result Downloader::setThreadNum(int threadNum) {
    // The running check comes before the range check, so while a download runs even a valid count
    // is refused.
    if (isDownloading()) {
        return ALREADY_DOWNLOADING;
    }
    if (threadNum > kMaxThreadNum) {
        return INVALID_THREAD_NUM;
    }
    // For example, 0 or -3 store 1, 100 stores 100, and 101 has already been refused above.
    context_->threadNum = threadNum < 1 ? 1 : threadNum;
    return SUCCESSED;
}

Result Downloader::setDiskCacheSize(int bytes) {
    if (isDownloading()) {
        return ALREADY_DOWNLOADING;
    }
    context_->diskCacheSize = bytes < 0 ? 0 : bytes;
    return SUCCESSED;
}

Result Downloader::setMaxDownloadSpeed(int bytesPerSecond) {
    // Every limit of 0 or less is stored as -1, so 0 and -5 count as the same setting. This setter
    // stores even while running; it is the only one meant to act on a live download.
    const int speed = bytesPerSecond > 0 ? bytesPerSecond : -1;
    const int previous = context_->maxDownloadSpeed.exchange(speed);
    // exchange() yields the old limit, so the handler is told only of a real change. For example,
    // going from -1 to 0 stores -1 again and notifies nobody. The handler call takes no argument,
    // so it must read the new value from the context.
    if (previous != speed && isDownloading()) {
        context_->entryHandler->setMaxDownloadSpeed();
    }
    return SUCCESSED;
}

Result Downloader::setNetworkConnectionTimeout(int ms) {
    // Unlike setNetworkTimeout, a value below 1 here resets to the default instead of keeping the
    // stored one.
    context_->networkConnectionTimeout = ms < 1 ? kDefaultConnectionTimeoutMs : ms;
    return SUCCESSED;
}

Result Downloader::setNetworkTimeout(int ms) {
    if (ms >= 1) {
        context_->networkTimeout = ms;
    }
    return SUCCESSED;
}

Result Downloader::setFetchFileInfoRetryTimes(int times) {
    context_->fetchFileInfoRetryTimes = times < 1 ? 1 : times;
    return SUCCESSED;
}

Result Downloader::setSlicePolicy(SlicePolicy policy, int64_t value) {
    // The value is normalised per policy before anything is stored. AUTO discards it, DIRECT keeps
    // it as given even if negative, and an unknown policy returns before either field changes.
    switch (policy) {
        case SLICE_POLICY_AUTO:
            value = 0;
            break;
        case SLICE_POLICY_SIZE:
            value = value <= 0 ? kDefaultSliceSize : value;
            break;
        case SLICE_POLICY_COUNT:
            value = value <= 0 ? 1 : value;
            break;
        case SLICE_POLICY_DIRECT:
            break;
        default:
            return INVALID_SLICE_POLICY;
    }
    context_->slicePolicy = policy;
    context_->slicePolicyValue = value;
    return SUCCESSED;
}

Result Downloader::setHashVerifyPolicy(HashVerifyPolicy policy, HashType type,
                                       const std::string& hash) {
    if (isDownloading()) {
        return ALREADY_DOWNLOADING;
    }
    context_->hashVerifyPolicy = policy;
    context_->hashType = type;
    context_->hashValue = hash;
    return SUCCESSED;
}

Result Downloader::setMaxFileSize(int64_t bytes) {
    if (isDownloading()) {
        return ALREADY_DOWNLOADING;
    }
    // 0 is the stored form of "no bound", so -1 and 0 behave alike.
    context_->maxFileSize = bytes > 0 ? bytes : 0;
    return SUCCESSED;
}

Result Downloader::setTmpFileExpiredTime(int seconds) {
    // Stored unchecked; a negative number means a resume index never expires.
    context_->tmpFileExpiredTime = seconds;
    return SUCCESSED;
}

Result Downloader::setRedirectedUrlCheckEnabled(bool enabled) {
    context_->redirectedUrlCheckEnabled = enabled;
    return SUCCESSED;
}

Result Downloader::setContentMd5Enabled(bool enabled) {
    context_->contentMd5Enabled = enabled;
    return SUCCESSED;
}

Result Downloader::setCAPath(const std::string& path) {
    context_->caPath = path;
    return SUCCESSED;
}

Result Downloader::setStopEvent(Event* event) {
    context_->stopEvent = event;
    return SUCCESSED;
}

Result Downloader::setDohUrlList(std::vector<std::string> urls) {
    // An empty list leaves the stored resolvers in place rather than clearing them.
    if (!urls.empty()) {
        context_->dohUrlList = std::move(urls);
    }
    return SUCCESSED;
}

Result Downloader::setHttpHeaders(const std::multimap<std::string, std::string>& headers) {
    // The whole multimap is replaced, so headers from an earlier call do not survive.
    context_->httpHeaders = headers;
    return SUCCESSED;
}

void Downloader::setDiskIOWatcher(bool enabled) { context_->diskIOWatcher = enabled; }

void Downloader::setVerboseOutput(OutputCallback output) {
    context_->verboseOutput = std::move(output);
}

void Downloader::setErrorOutput(OutputCallback output) {
    context_->errorOutput = std::move(output);
}

int Downloader::threadNum() const { return context_->threadNum; }

int Downloader::diskCacheSize() const { return context_->diskCacheSize; }

int Downloader::maxDownloadSpeed() const { return context_->maxDownloadSpeed.load(); }

int Downloader::networkConnectionTimeout() const { return context_->networkConnectionTimeout; }

int Downloader::networkTimeout() const { return context_->networkTimeout; }

int Downloader::fetchFileInfoRetryTimes() const { return context_->fetchFileInfoRetryTimes; }

int Downloader::tmpFileExpiredTime() const { return context_->tmpFileExpiredTime; }

int64_t Downloader::maxFileSize() const { return context_->maxFileSize; }

bool Downloader::redirectedUrlCheckEnabled() const { return context_->redirectedUrlCheckEnabled; }

bool Downloader::contentMd5Enabled() const { return context_->contentMd5Enabled; }

bool Downloader::diskIOWatcher() const { return context_->diskIOWatcher; }

void Downloader::slicePolicy(SlicePolicy& policy, int64_t& value) const {
    policy = context_->slicePolicy;
    value = context_->slicePolicyValue;
}

void Downloader::hashVerifyPolicy(HashVerifyPolicy& policy, HashType& type,
                                  std::string& hash) const {
    policy = context_->hashVerifyPolicy;
    type = context_->hashType;
    hash = context_->hashValue;
}

std::multimap<std::string, std::string> Downloader::httpHeaders() const {
    return context_->httpHeaders;
}

std::string Downloader::url() const { return context_->url; }

std::string Downloader::targetFilePath() const { return context_->targetFilePath; }

Event* Downloader::stopEvent() const { return context_->stopEvent; }

int Downloader::currentDownloadSpeed() const { return context_->currentDownloadSpeed.load(); }

DownloadState Downloader::state() const {
    const auto& task = context_->entryHandler;
    // With no handler the state is idle. Otherwise the handler's own state is cast to
    // DownloadState, so a finished handler that stays in the context reports idle itself.
    return task ? static_cast<DownloadState>(task->state()) : DOWNLOAD_STATE_IDLE;
}

// Anything but idle counts, so a paused download also blocks the setters that check this.
bool Downloader::isDownloading() const { return state() != DOWNLOAD_STATE_IDLE; }

int64_t Downloader::originFileSize() const {
    const auto& task = context_->entryHandler;
    // These queries share one pattern: with no handler they give fixed values (-1 for the size, 0
    // for the downloaded size and the HTTP code, 0.0 for the time).
    return task ? task->originFileSize() : -1;
}

int64_t Downloader::getLastDownloadedSize() const {
    const auto& task = context_->entryHandler;
    return task ? task->lastDownloadedSize() : 0;
}

long Downloader::httpCode() const {
    const auto& task = context_->entryHandler;
    return task ? task->httpCode() : 0;
}

double Downloader::getDownloadTime() const {
    const auto& task = context_->entryHandler;
    return task ? task->downloadTime() : 0.0;
}

std::shared_future<Result> Downloader::start(const std::string& url,
                                             const std::string& targetFilePath,
                                             FinishCallback onFinish, ProgressCallback onProgress,
                                             SpeedCallback onSpeed) {
    // Refusals happen before anything is stored, so the settings and fields of the last download
    // stay as they were.
    if (isDownloading()) {
        return refuse(ALREADY_DOWNLOADING, std::move(onFinish));
    }
    if (url.empty()) {
        return refuse(INVALID_URL, std::move(onFinish));
    }
    if (targetFilePath.empty()) {
        return refuse(INVALID_TARGET_FILE_PATH, std::move(onFinish));
    }
    // This makes start() work without an earlier GlobalInit(); it is a no-op after the first call.
    curlGlobalInit();
    // Per-download fields are overwritten or cleared here. The settings made through the setters
    // are left alone.
    context_->url = url;
    context_->currentDohUrl.clear();
    context_->targetFilePath = targetFilePath;
    context_->onFinish = std::move(onFinish);
    context_->onProgress = std::move(onProgress);
    context_->onSpeed = std::move(onSpeed);
    // A sample of an earlier download must not slow this one down.
    context_->diskBusyPercent = 0.0;
    // The old handler is dropped before the new one is made, so its destructor has finished with
    // the context before another handler receives it.
    context_->entryHandler.reset();
    context_->entryHandler = std::make_shared<EntryHandler>();
    // The returned future is the handler's own, resolved when that download ends.
    return context_->entryHandler->start(context_);
}

void Downloader::stop() {
    // Before the first start there is no handler, and these calls do nothing.
    if (context_->entryHandler) {
        context_->entryHandler->stop();
    }
}

void Downloader::pause(const bool&) {
    if (context_->entryHandler) {
        context_->entryHandler->pause();
    }
}

void Downloader::resume() {
    if (context_->entryHandler) {
        context_->entryHandler->resume();
    }
}

}  // namespace DOWNLOADER
