/*
 * Publishes the download's speed: a thread started by the constructor samples the manager's speed
 * every 500 ms until the done or stop event, stores it in the context and reports only changes
 * through onSpeed; the destructor waits for that thread.
 */
#include "downloader/detail/SpeedHandler.h"

#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/SliceManager.h"
#include "downloader/detail/TaskThread.h"

namespace DOWNLOADER {

namespace {
constexpr int kSpeedPeriodMs = 500;
}

SpeedHandler::SpeedHandler(DownloadContext* context, std::shared_ptr<SliceManager> manager)
    : context_(context), manager_(std::move(manager)) {
    if (context_ != nullptr && manager_) {
        // Without a context or manager no thread starts, and the destructor has nothing to wait
        // for.
        task_ = launchTaskThread("Speed", context_->errorOutput, [this] { run(); });
    }
}

SpeedHandler::~SpeedHandler() {
    if (task_.valid()) {
        task_.wait();
    }
}

void SpeedHandler::run() {
    if (context_->doneEvent.wait(kSpeedPeriodMs)) {
        return;
    }
    for (;;) {
        if (context_->stopEvent != nullptr && context_->stopEvent->isSetted()) {
            return;
        }
        // The 64-bit sum is cut to int32_t.
        const auto speed = static_cast<int32_t>(manager_->currentSpeed());
        context_->currentDownloadSpeed.store(speed);
        if (speed != lastSpeed_) {
            lastSpeed_ = speed;
            if (context_->onSpeed) {
                context_->onSpeed(speed);
            }
        }
        if (context_->doneEvent.wait(kSpeedPeriodMs)) {
            return;
        }
    }
}

}  // namespace DOWNLOADER
