/*
 * Runs one download task. start() launches run() on an async thread, and run() takes the target
 * lock and dispatches to the test driver, the direct driver or the sliced driver. It then releases
 * the watchers, the transfer group and the slice manager in a fixed order before calling onFinish.
 * The caller's thread reaches the task only through atomics, the done event, the slice-manager
 * pointer under its mutex, and curl_multi_wakeup under wakeMutex_. fetchFileInfo() sends a HEAD
 * request through the same curl multi group that the transfers later use, and parses the final
 * response's headers into a FileInfo.
 */
#include "downloader/detail/EntryHandler.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string_view>

#include "downloader/detail/AsciiText.h"
#include "downloader/detail/CurlOptions.h"
#include "downloader/detail/DiskIOWatcher.h"
#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/Log.h"
#include "downloader/detail/ProgressHandler.h"
#include "downloader/detail/ScopedCurl.h"
#include "downloader/detail/SliceManager.h"
#include "downloader/detail/SpeedHandler.h"
#include "downloader/detail/TargetLock.h"

namespace DOWNLOADER {

namespace {

constexpr auto kStopWait = std::chrono::milliseconds(1000);
constexpr long kFileInfoLowSpeedLimit = 30;  // bytes per second ...
constexpr long kFileInfoLowSpeedTime = 5;    // ... for this many seconds ends the request
// Caps each curl_multi_poll, so a cancellation is seen within about a second even when no wake-up
// reaches the group.
constexpr int kPollTimeoutMs = 1000;

// "1234" => 1234; anything but decimal digits (a sign, blanks, text, an
// overflow) => -1, taken as no length.
int64_t parseContentLength(std::string_view text) {
    // Any 18-digit value fits, since eighteen nines is below the int64_t maximum of about 9.22e18;
    // a 19-digit value could overflow.
    if (text.empty() || text.size() > 18) {
        return -1;
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

// Reports the whole chunk as consumed, so libcurl does not treat any body it receives as a write
// failure.
size_t discardBody(char*, size_t size, size_t count, void*) { return size * count; }

std::mutex& driverMutex() {
    static std::mutex mutex;
    return mutex;
}

// These are function-local statics, read and written only under driverMutex(), so
// setDriverForTesting may run on any thread.
EntryHandler::Driver& driverForTesting() {
    static EntryHandler::Driver driver;
    return driver;
}

}  // namespace

std::string FileInfo::validator() const { return SliceManager::validatorOf(etag, lastModified); }

EntryHandler::EntryHandler() = default;

EntryHandler::~EntryHandler() {
    // Waits for the task body but does not stop it; closeTransferGroup() then returns at once if
    // run() already closed the group.
    if (future_.valid()) {
        future_.wait();
    }
    closeTransferGroup();
}

void EntryHandler::setDriverForTesting(Driver driver) {
    std::lock_guard<std::mutex> lock(driverMutex());
    driverForTesting() = std::move(driver);
}

std::shared_future<Result> EntryHandler::start(DownloadContext* context) {
    context_ = context;
    stop_ = false;
    paused_ = false;
    context_->doneEvent.unset();
    state_ = DOWNLOAD_STATE_DOWNLOADING;
    try {
        future_ = std::async(std::launch::async, [this] { return run(); }).share();
    } catch (const std::exception& e) {
        // No thread for the task: end it here, as the task would have.
        writeLog(context_->errorOutput, "[downloader] Download task not started: %s.", e.what());
        context_->doneEvent.set();
        // A ready future holding UNKNOWN_ERROR gives callers the same kind of result as a failed
        // run().
        std::promise<Result> failed;
        failed.set_value(UNKNOWN_ERROR);
        future_ = failed.get_future().share();
        if (context_->onFinish) {
            context_->onFinish(UNKNOWN_ERROR);
        }
        state_ = DOWNLOAD_STATE_IDLE;
    }
    return future_;
}

Result EntryHandler::run() {
    Driver driver;
    {
        std::lock_guard<std::mutex> lock(driverMutex());
        // The driver is copied under the lock, so a concurrent setDriverForTesting cannot change
        // it mid-task.
        driver = driverForTesting();
    }
    Result result = UNKNOWN_ERROR;
    // One writer per target: held until the task's files are closed.
    TargetLock targetLock;
    // An exception from locking or from a driver leaves result at UNKNOWN_ERROR but still reaches
    // the teardown below.
    try {
        result = targetLock.lock(*context_);
        // A target that another download holds: nothing of it is touched.
        if (result == SUCCESSED) {
            if (driver) {
                result = driver(*this);
            } else if (context_->slicePolicy == SLICE_POLICY_DIRECT) {
                result = downloadDirect();
            } else {
                result = downloadSliced();
            }
        }
    } catch (const std::exception& e) {
        writeLog(context_->errorOutput, "[downloader] Download task failed: %s.", e.what());
    } catch (...) {
        writeLog(context_->errorOutput, "[downloader] Download task failed.");
    }

    context_->doneEvent.set();
    // Each watcher's destructor waits for its thread, which returns once it
    // sees the done event.
    speedHandler_.reset();
    progressHandler_.reset();
    diskIOWatcher_.reset();
    // The transfers leave the group before it goes, and before their slices.
    closeTransferGroup();
    setSliceManager(nullptr);
    // The target is free once the caller hears of the end.
    targetLock.unlock();
    // onFinish is called with the final result even when the task threw; an exception it throws is
    // logged and swallowed, so state_ still returns to idle.
    if (context_->onFinish) {
        try {
            context_->onFinish(result);
        } catch (...) {
            writeLog(context_->errorOutput, "[downloader] onFinish threw.");
        }
    }
    state_ = DOWNLOAD_STATE_IDLE;
    return result;
}

void EntryHandler::pause() {
    int expected = DOWNLOAD_STATE_DOWNLOADING;
    // Compare-and-swap: a pause on an idle or already paused task changes nothing, and paused_ is
    // set only on a real transition.
    if (state_.compare_exchange_strong(expected, DOWNLOAD_STATE_PAUSED)) {
        paused_ = true;
    }
}

void EntryHandler::resume() {
    int expected = DOWNLOAD_STATE_PAUSED;
    if (state_.compare_exchange_strong(expected, DOWNLOAD_STATE_DOWNLOADING)) {
        paused_ = false;
    }
}

void EntryHandler::stop() {
    if (context_ == nullptr || context_->doneEvent.isSetted()) {
        return;
    }
    stop_ = true;
    context_->doneEvent.set();
    // The file-information request or the transfer loop waits in
    // curl_multi_poll: wake it, so that it sees the stop at once.
    {
        // Doing this under wakeMutex_ keeps closeTransferGroup() from cleaning up the group
        // between this null check and the wake-up.
        PULIB::MutexLock lock(wakeMutex_);
        if (wakeGroup_ != nullptr) {
            curl_multi_wakeup(wakeGroup_);
        }
    }
    if (state_ == DOWNLOAD_STATE_IDLE || !future_.valid()) {
        return;
    }
    // The wait is bounded: a task still busy after kStopWait keeps running and ends on its own.
    future_.wait_for(kStopWait);
}

void EntryHandler::setWakeGroup(CURLM* group) {
    PULIB::MutexLock lock(wakeMutex_);
    wakeGroup_ = group;
}

bool EntryHandler::openTransferGroup() {
    if (multi_ == nullptr) {
        multi_ = curl_multi_init();
        setWakeGroup(multi_);
    }
    return multi_ != nullptr;
}

void EntryHandler::closeTransferGroup() {
    if (multi_ == nullptr) {
        return;
    }
    // The wake group is cleared first, so a concurrent stop() can no longer wake a group that is
    // about to be cleaned up.
    setWakeGroup(nullptr);
    if (auto manager = sliceManager()) {
        manager->detachAll(multi_);
    }
    curl_multi_cleanup(multi_);
    multi_ = nullptr;
}

bool EntryHandler::isCancelled() const {
    // Unlike DownloadContext::isStopRequested, this does not check the done event, so only stop()
    // or the caller's event cancels here.
    return stop_.load() || (context_->stopEvent != nullptr && context_->stopEvent->isSetted());
}

int EntryHandler::fetchFileInfo(const std::string& url, FileInfo& info) {
    const DownloadContext& context = *context_;
    if (!fileInfoHandle_) {
        fileInfoHandle_ = std::make_shared<ScopedCurl>();
    }
    CURL* easy = fileInfoHandle_->get();
    if (easy == nullptr) {
        writeLog(context.errorOutput, "[downloader] curl_easy_init failed.");
        return CURLE_FAILED_INIT;
    }
    // The handle is reused across calls, and resetting it clears every option the previous request
    // set.
    curl_easy_reset(easy);

    CURLcode code = CURLE_OK;
    // Applies an option only while all earlier ones succeeded, so code keeps the first failure.
    const auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) {
            code = curl_easy_setopt(easy, option, value);
        }
    };
    set(CURLOPT_VERBOSE, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_NOBODY, 1L);
    if (code == CURLE_OK) {
        // As the transfers set them, so that the first one takes over the
        // connection.
        code = setConnectionOptions(easy, context.caPath);
    }
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(context.networkConnectionTimeout));
    if (context.networkTimeout > 0) {
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(context.networkTimeout));
    }
    set(CURLOPT_LOW_SPEED_LIMIT, kFileInfoLowSpeedLimit);
    set(CURLOPT_LOW_SPEED_TIME, kFileInfoLowSpeedTime);
    set(CURLOPT_WRITEFUNCTION, &discardBody);
    set(CURLOPT_HEADERFUNCTION, &EntryHandler::onFileInfoHeader);
    set(CURLOPT_HEADERDATA, &info);
    if (!context.currentDohUrl.empty()) {
        set(CURLOPT_DNS_CACHE_TIMEOUT, 0L);
        set(CURLOPT_DOH_URL, context.currentDohUrl.c_str());
        set(CURLOPT_DOH_SSL_VERIFYPEER, 1L);
        set(CURLOPT_DOH_SSL_VERIFYHOST, 2L);
        writeLog(context.errorOutput, "[downloader] use doh domain: %s",
                 context.currentDohUrl.c_str());
    }
    curl_slist* headers = makeHeaderList(context);
    if (headers != nullptr) {
        set(CURLOPT_HTTPHEADER, headers);
    }
    if (code == CURLE_OK) {
        code = performFileInfoRequest(easy);
    } else {
        writeLog(context.errorOutput, "[downloader] curl_easy_setopt failed, CURLcode: %ld.",
                 static_cast<long>(code));
    }
    // The header list is detached before it is freed, so the reused handle keeps no dangling
    // pointer; the DNS-over-HTTPS settings are cleared as well.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    curl_easy_setopt(easy, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_DOH_URL, nullptr);
    if (code != CURLE_OK) {
        writeLog(context.errorOutput, "[downloader] curl_easy_perform failed, CURLcode: %ld.",
                 static_cast<long>(code));
        return code;
    }

    char* redirectUrl = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &redirectUrl) == CURLE_OK &&
        redirectUrl != nullptr) {
        info.redirectUrl = redirectUrl;
    }
    long status = 0;
    code = curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        writeLog(context.errorOutput,
                 "[downloader] Get CURLINFO_RESPONSE_CODE failed, CURLcode: %ld.",
                 static_cast<long>(code));
        return code;
    }
    // The status is stored whatever it is, so httpCode() reports it even when the request counts
    // as failed.
    httpCode_ = status;
    // Any other status, 404 or 206 for example, falls through to CURLE_RECV_ERROR.
    if (status == 200 || status == 350) {
        return CURLE_OK;
    }
    writeLog(context.errorOutput, "[downloader] HTTP response code error, code: %ld.", status);
    return CURLE_RECV_ERROR;
}

CURLcode EntryHandler::performFileInfoRequest(CURL* easy) {
    // A stop that comes before the request starts returns without touching the group.
    if (isCancelled()) {
        return CURLE_ABORTED_BY_CALLBACK;
    }
    if (!openTransferGroup()) {
        writeLog(context_->errorOutput, "[downloader] curl_multi_init failed.");
        return CURLE_OUT_OF_MEMORY;
    }
    CURLM* group = multi_;
    if (curl_multi_add_handle(group, easy) != CURLM_OK) {
        return CURLE_FAILED_INIT;
    }
    // Stays CURLE_ABORTED_BY_CALLBACK unless libcurl reports the transfer done or the group fails.
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (bool ended = false; !ended;) {
        // Registered before this test, so a stop from now on wakes the poll.
        if (isCancelled()) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        CURLMcode code = curl_multi_perform(group, &running);
        if (code == CURLM_OK && running > 0) {
            // Sleeps until there is socket activity, a curl_multi_wakeup from stop(), or
            // kPollTimeoutMs passes.
            code = curl_multi_poll(group, nullptr, 0, kPollTimeoutMs, nullptr);
        }
        if (code != CURLM_OK) {
            result = CURLE_RECV_ERROR;
            break;
        }
        int queued = 0;
        // Drains every queued message; only a CURLMSG_DONE ends the loop, and it carries the
        // transfer's own result.
        while (CURLMsg* message = curl_multi_info_read(group, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                result = message->data.result;
                ended = true;
            }
        }
    }
    // The connection stays in the group's cache for the transfers.
    curl_multi_remove_handle(group, easy);
    return result;
}

size_t EntryHandler::onFileInfoHeader(char* data, size_t size, size_t count, void* user) {
    auto* info = static_cast<FileInfo*>(user);
    const size_t n = size * count;
    if (info == nullptr) {
        // Any return other than n makes libcurl abort the transfer.
        return static_cast<size_t>(-1);
    }
    try {
        std::string_view line(data, n);
        // After "HTTP/1.1 302 Found" and its headers, a later "HTTP/1.1 200 OK" line wipes the
        // 302's fields before the 200's headers arrive.
        if (line.compare(0, 5, "HTTP/") == 0) {
            // A new response: only the final one's headers count, so that a
            // redirect's "Content-Length: 0" does not stand for the file.
            FileInfo fresh;
            fresh.redirectUrl = std::move(info->redirectUrl);
            *info = std::move(fresh);
            return n;
        }
        const size_t colon = line.find(": ");
        // Lines without ": ", such as the blank "\r\n" that ends the headers or "X:1", are
        // accepted and ignored.
        if (line.size() < 2 || colon == std::string_view::npos) {
            return n;
        }
        // The line ends in CR LF, or in a bare LF from a careless server.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        const std::string name = asciiLower(line.substr(0, colon));
        // "ETag: \r\n" trims to "ETag: ", so value is empty and etag is set to "".
        const std::string_view value = line.substr(std::min(colon + 2, line.size()));
        if (name == "content-length") {
            // For example, "Content-Length: 1234\r\n" gives the name "content-length" and the
            // value "1234", so contentLength becomes 1234.
            info->contentLength = parseContentLength(value);
        } else if (name == "content-md5") {
            info->contentMd5 = std::string(value);
        } else if (name == "accept-ranges" && asciiLower(value) == "none") {
            info->acceptRanges = false;
        } else if (name == "content-encoding") {
            info->contentEncoding = std::string(value);
        } else if (name == "etag") {
            info->etag = std::string(value);
        } else if (name == "last-modified") {
            info->lastModified = std::string(value);
        }
    } catch (...) {
        // Returning 0 aborts the transfer, for example when a string allocation throws.
        return 0;
    }
    return n;
}

void EntryHandler::setMaxDownloadSpeed() {
    if (auto manager = sliceManager()) {
        manager->setMaxSpeed();
    }
}

int64_t EntryHandler::originFileSize() const {
    // The local copy of the pointer keeps the manager alive for this call even if run() releases
    // it meanwhile.
    auto manager = sliceManager();
    return manager ? manager->totalSize() : -1;
}

int64_t EntryHandler::lastDownloadedSize() const {
    auto manager = sliceManager();
    return manager ? manager->resumedSize() : 0;
}

std::shared_ptr<SliceManager> EntryHandler::sliceManager() const {
    PULIB::MutexLock lock(sliceManagerMutex_);
    return sliceManager_;
}

void EntryHandler::setSliceManager(std::shared_ptr<SliceManager> manager) {
    std::shared_ptr<SliceManager> released;
    {
        PULIB::MutexLock lock(sliceManagerMutex_);
        // The old manager moves into released and is destroyed when the function returns, after
        // the lock is dropped.
        released = std::move(sliceManager_);
        sliceManager_ = std::move(manager);
    }
    // The old manager (and its temporary file) closes outside the lock.
}

}  // namespace DOWNLOADER
