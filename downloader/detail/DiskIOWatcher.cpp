/*
 * Samples a disk's busy percentage through the Windows PDH performance counters. The constructor
 * resolves the target path to a PhysicalDisk counter instance once. start() then runs run() on a
 * worker thread, which samples at a fixed rate and writes each value to lastSample_ and the
 * context. join() sets stop_ and signals wake_ to end the worker's timed wait, and a later start()
 * may launch a fresh thread.
 */
#include "downloader/detail/DiskIOWatcher.h"

#include <chrono>
#include <utility>
#include <vector>

#include "downloader/detail/DownloadContext.h"
#include "pulib/WindowsInclude.h"
// After the Windows header, as on Windows.
#include <pdh.h>
#include <pdhmsg.h>

namespace DOWNLOADER {

namespace {
constexpr wchar_t kDiskObject[] = L"PhysicalDisk";
}

DiskIOWatcher::DiskIOWatcher(DownloadContext* context, std::wstring targetPath, int periodMs)
    : targetPath_(std::move(targetPath)), period_(periodMs), context_(context) {
    findDiskInstance();
}

DiskIOWatcher::~DiskIOWatcher() { join(); }

void DiskIOWatcher::findDiskInstance() {
    const std::wstring drive = diskTextOf(targetPath_);
    if (drive.empty()) {
        return;
    }
    DWORD counterLength = 0;
    DWORD instanceLength = 0;
    // This first call passes null buffers only to learn the sizes needed; its result is ignored,
    // and the second call fills the lists.
    PdhEnumObjectItemsW(nullptr, nullptr, kDiskObject, nullptr, &counterLength, nullptr,
                        &instanceLength, PERF_DETAIL_WIZARD, 0);
    // One extra character each, so even a zero-size reply leaves a terminating zero for the loop
    // below.
    std::vector<WCHAR> counters(counterLength + 1);
    std::vector<WCHAR> instances(instanceLength + 1);
    counterLength = static_cast<DWORD>(counters.size());
    instanceLength = static_cast<DWORD>(instances.size());
    if (PdhEnumObjectItemsW(nullptr, nullptr, kDiskObject, counters.data(), &counterLength,
                            instances.data(), &instanceLength, PERF_DETAIL_WIZARD,
                            0) != ERROR_SUCCESS) {
        return;
    }
    // A list of names, each ending in a zero, and a zero at the end.
    for (const WCHAR* name = instances.data(); *name != L'\0';) {
        const std::wstring instance(name);
        // This is a substring match: the drive "C:" is found in the instance "0 C: D:", and the
        // first instance that lists the drive wins.
        if (instance.find(drive) != std::wstring::npos) {
            diskInstance_ = instance;
            return;
        }
        name += instance.size() + 1;
    }
}

void DiskIOWatcher::start() {
    if (diskInstance_.empty() || thread_.joinable()) {
        return;
    }
    stop_ = false;
    thread_ = std::thread([this] { run(); });
}

void DiskIOWatcher::join() {
    {
        std::lock_guard<std::mutex> lock(wakeMutex_);
        // Setting stop_ under the mutex keeps it from falling between the worker's predicate check
        // and its wait, which would lose the notify.
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void DiskIOWatcher::run() {
    const std::wstring counterPath = L"\\PhysicalDisk(" + diskInstance_ + L")\\% Disk Time";
    PDH_HQUERY query = nullptr;
    if (PdhOpenQueryW(nullptr, 0, &query) != ERROR_SUCCESS) {
        return;
    }
    PDH_HCOUNTER counter = nullptr;
    // The query is collected once before the loop because a rate counter such as % Disk Time needs
    // two collections before it has a formatted value.
    if (PdhAddCounterW(query, counterPath.c_str(), 0, &counter) != ERROR_SUCCESS ||
        PdhCollectQueryData(query) != ERROR_SUCCESS) {
        PdhCloseQuery(query);
        return;
    }
    // A fixed rate, not a fixed pause between samples.
    auto next = std::chrono::steady_clock::now();
    for (;;) {
        next += std::chrono::milliseconds(period_);
        {
            std::unique_lock<std::mutex> lock(wakeMutex_);
            // If sampling fell behind, next is already past, so the wait returns at once; it
            // returns true only when stop_ is set.
            if (wake_.wait_until(lock, next, [this] { return stop_.load(); })) {
                break;
            }
        }
        if (PdhCollectQueryData(query) != ERROR_SUCCESS) {
            break;
        }
        PDH_FMT_COUNTERVALUE value{};
        double sample = 0.0;
        if (PdhGetFormattedCounterValue(counter, PDH_FMT_DOUBLE, nullptr, &value) ==
                ERROR_SUCCESS &&
            value.CStatus == PDH_CSTATUS_VALID_DATA) {
            sample = value.doubleValue;
        }
        lastSample_ = sample;
        context_->diskBusyPercent = sample;
    }
    PdhCloseQuery(query);
    lastSample_ = 0.0;
}

}  // namespace DOWNLOADER
