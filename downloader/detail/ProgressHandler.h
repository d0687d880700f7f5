#pragma once

#include <cstdint>
#include <future>
#include <memory>

namespace DOWNLOADER {

struct DownloadContext;
class SliceManager;

// The progress task: every 50 ms it hands the slice manager's total size and
// downloaded bytes to the context's onProgress, on a thread of its own, while
// the total is above 0. It ends when the context's done event is set, after
// one last report of figures that changed since the one before, or when the
// caller's stop event is set.
//
// Made and released on the task's thread; the destructor waits for the task.
// Not copyable.
class ProgressHandler {
public:
    // Starts nothing unless both are given.
    ProgressHandler(DownloadContext* context, std::shared_ptr<SliceManager> manager);
    virtual ~ProgressHandler();
    ProgressHandler(const ProgressHandler&) = delete;
    ProgressHandler& operator=(const ProgressHandler&) = delete;

private:
    void run();
    // Reports the figures when the total is above 0 and they differ from the
    // last ones reported (always, unless onlyChanges).
    void report(bool onlyChanges);

    std::future<void> task_;
    DownloadContext* context_;
    std::shared_ptr<SliceManager> manager_;
    int64_t lastTotal_ = -1;       // of the last report; task thread only
    int64_t lastDownloaded_ = -1;  // of the last report; task thread only
};

}  // namespace DOWNLOADER
