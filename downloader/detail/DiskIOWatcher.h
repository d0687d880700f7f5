#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace DOWNLOADER {

struct DownloadContext;

// The disk-busy sampler: once a period it reads the "% Disk Time" performance
// counter of the physical disk that holds the target path and stores it in the
// context's diskBusyPercent, where the slices' write path reads it. A path on
// no disk that the counters know (a network share, a folder that is no disk)
// takes no samples, and diskBusyPercent keeps its value.
//
// start() and join() come from the task's thread; the sampling runs on a
// thread of its own. The destructor joins. Not copyable.
class DiskIOWatcher {
public:
    DiskIOWatcher(DownloadContext* context, std::wstring targetPath, int periodMs);
    ~DiskIOWatcher();
    DiskIOWatcher(const DiskIOWatcher&) = delete;
    DiskIOWatcher& operator=(const DiskIOWatcher&) = delete;

    // Starts sampling when a disk instance was found.
    void start();
    // Stops sampling and waits for the thread.
    void join();

    // The counter instance of the target's disk ("1 D: E:"), empty when none.
    const std::wstring& diskInstance() const { return diskInstance_; }
    double lastSample() const { return lastSample_.load(); }

private:
    void findDiskInstance();
    void run();

    std::wstring targetPath_;
    std::wstring diskInstance_;
    int period_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::atomic<double> lastSample_{0.0};
    DownloadContext* context_;
    std::mutex wakeMutex_;
    std::condition_variable wake_;  // ends a wait between samples at join()
};

// The text that names the target's disk in the counter instances: on Windows
// its drive ("C:\dir\file" => "C:"), elsewhere its disk ("/home/f" => "sda:").
// A path on no known disk gives the path itself, which names no instance.
// DiskIOWatcher_<platform>.cpp.
std::wstring diskTextOf(const std::wstring& path);

// Reads the block devices from folder, laid out as /sys/dev/block ("<major>:
// <minor>" links to the device's folder, in which a partition has a file
// "partition"), instead of /sys/dev/block; empty restores it. Linux only
// (DiskIOWatcher_linux.cpp), where the disk of a path is its block device's.
void SetBlockDeviceFolderForTesting(const std::string& folder);

}  // namespace DOWNLOADER
