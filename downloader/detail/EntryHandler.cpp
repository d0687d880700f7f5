#include "downloader/detail/EntryHandler.h"

#include <chrono>
#include <exception>

#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/Log.h"
#include "downloader/detail/SliceManager.h"

namespace DOWNLOADER {

namespace {

constexpr auto kStopWait = std::chrono::milliseconds(1000);

std::mutex& driverMutex() {
    static std::mutex mutex;
    return mutex;
}

EntryHandler::Driver& driverForTesting() {
    static EntryHandler::Driver driver;
    return driver;
}

}  // namespace

EntryHandler::EntryHandler() = default;

EntryHandler::~EntryHandler() {
    if (future_.valid()) {
        future_.wait();
    }
    if (multi_ != nullptr) {
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
    }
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
        driver = driverForTesting();
    }
    Result result = UNKNOWN_ERROR;
    try {
        if (driver) {
            result = driver(*this);
        } else if (context_->slicePolicy == SLICE_POLICY_DIRECT) {
            result = downloadDirect();
        } else {
            result = downloadSliced();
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
    setSliceManager(nullptr);
    if (multi_ != nullptr) {
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
    }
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
    // TODO: cut short a file-information request under way, so that it ends
    // within milliseconds instead of at its time-out.
    if (state_ == DOWNLOAD_STATE_IDLE || !future_.valid()) {
        return;
    }
    future_.wait_for(kStopWait);
}

void EntryHandler::setMaxDownloadSpeed() {
    if (auto manager = sliceManager()) {
        manager->setMaxSpeed();
    }
}

int64_t EntryHandler::originFileSize() const {
    auto manager = sliceManager();
    return manager ? manager->totalSize() : -1;
}

int64_t EntryHandler::lastDownloadedSize() const {
    auto manager = sliceManager();
    return manager ? manager->resumedSize() : 0;
}

std::shared_ptr<SliceManager> EntryHandler::sliceManager() const {
    std::lock_guard<std::mutex> lock(sliceManagerMutex_);
    return sliceManager_;
}

void EntryHandler::setSliceManager(std::shared_ptr<SliceManager> manager) {
    std::shared_ptr<SliceManager> released;
    {
        std::lock_guard<std::mutex> lock(sliceManagerMutex_);
        released = std::move(sliceManager_);
        sliceManager_ = std::move(manager);
    }
    // The old manager (and its temporary file) closes outside the lock.
}

}  // namespace DOWNLOADER
