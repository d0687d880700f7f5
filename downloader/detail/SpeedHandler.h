#pragma once

#include <cstdint>
#include <future>
#include <memory>

namespace DOWNLOADER {

struct DownloadContext;
class SliceManager;

// The speed task: every 500 ms it stores the running transfers' summed speed
// in the context's currentDownloadSpeed and hands it to onSpeed when it
// changed, on a thread of its own. It ends when the context's done event or
// the caller's stop event is set.
//
// Made and released on the task's thread; the destructor waits for the task.
// Not copyable.
class SpeedHandler {
public:
    // Starts nothing unless both are given.
    SpeedHandler(DownloadContext* context, std::shared_ptr<SliceManager> manager);
    virtual ~SpeedHandler();
    SpeedHandler(const SpeedHandler&) = delete;
    SpeedHandler& operator=(const SpeedHandler&) = delete;

private:
    void run();

    std::future<void> task_;
    int64_t lastSpeed_ = 0;  // the last speed reported; task thread only
    DownloadContext* context_;
    std::shared_ptr<SliceManager> manager_;
};

}  // namespace DOWNLOADER
