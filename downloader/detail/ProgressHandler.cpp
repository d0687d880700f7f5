/*
 * Runs the progress task: the constructor starts a thread that passes the slice manager's total
 * and downloaded sizes to onProgress every 50 ms until the context's done event or the caller's
 * stop event is set; the destructor waits for that thread.
 */
#include "downloader/detail/ProgressHandler.h"

#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/SliceManager.h"
#include "downloader/detail/TaskThread.h"

namespace DOWNLOADER {

namespace {
constexpr int kProgressPeriodMs = 50;
}

ProgressHandler::ProgressHandler(DownloadContext* context, std::shared_ptr<SliceManager> manager)
    : context_(context), manager_(std::move(manager)) {
    if (context_ != nullptr && manager_) {
        // The task uses this, so it must end before the object does; the destructor's wait keeps
        // that order.
        task_ = launchTaskThread("Progress", context_->errorOutput, [this] { run(); });
    }
}

ProgressHandler::~ProgressHandler() {
    if (task_.valid()) {
        task_.wait();
    }
}

void ProgressHandler::run() {
    // Done within the first period: only the final report is made.
    if (!context_->doneEvent.wait(kProgressPeriodMs)) {
        for (;;) {
            if (context_->stopEvent != nullptr && context_->stopEvent->isSetted()) {
                // A stop ends the task with no final report.
                return;
            }
            report(false);
            if (context_->doneEvent.wait(kProgressPeriodMs)) {
                break;
            }
        }
    }
    // The download ended: its final figures reach the caller too.
    report(true);
}

void ProgressHandler::report(bool onlyChanges) {
    const int64_t total = manager_->totalSize();
    if (total <= 0 || !context_->onProgress) {
        return;
    }
    const int64_t downloaded = manager_->downloadedSize();
    if (onlyChanges && total == lastTotal_ && downloaded == lastDownloaded_) {
        return;
    }
    lastTotal_ = total;
    lastDownloaded_ = downloaded;
    context_->onProgress(total, downloaded);
}

}  // namespace DOWNLOADER
