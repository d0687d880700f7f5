#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace DOWNLOADER {

class SliceManager;

enum class SliceState : int {
    IDLE = 0,          // planned or restored, not taken
    PICKED = 1,        // taken by the slice manager for a start
    RUNNING = 2,       // started; stays so after it is finished
    START_FAILED = 3,  // its start failed
};

// One byte range [begin, end] of the remote file (end -1: up to the end of the
// file) and what of it reached the temporary file.
//
// Received bytes go through the slice's write cache into the temporary file at
// begin + the bytes on disk. The bytes on disk count only what reached the
// file, so a resume fetches everything else again; nothing is ever written past
// the range's end.
//
// write(), flush() and finish() run on the task's thread; the byte counters,
// the speed sample, the transfer total and the limit are read from other
// threads (downloadedSize() reads both counters under the slice's lock).
// The slice refers to its manager weakly. Not copyable.
class Slice {
public:
    Slice(int index, int64_t begin, int64_t end, int64_t bytesOnDisk,
          std::shared_ptr<SliceManager> manager);
    virtual ~Slice();
    Slice(const Slice&) = delete;
    Slice& operator=(const Slice&) = delete;

    // The first step of a start: the state becomes running and the slice gets
    // a write cache of cacheSize bytes (none for 0 or when the allocation
    // fails: the slice then writes straight to the file).
    void beginTransfer(int64_t cacheSize);
    // Ends the slice's transfer: leaves the group (when given), releases the
    // transfer, writes and frees the cache. The state stays running.
    void finish(CURLM* group);
    // Writes the cached bytes to the file. Passes when the slice is not
    // running or has no cache; false when not all cached bytes reached the
    // file (those are dropped, and fetched again by a later start).
    bool flush();
    // Takes n received bytes. False (refused) when the manager or its
    // temporary file is gone, a file write fell short, or the bytes run past
    // the range's end (what fits is kept).
    bool write(const void* data, int64_t n);

    // The range's bytes are all on disk or in the cache. An open-ended range
    // ends at the manager's origin size - 1, so without a size it never
    // completes.
    bool isCompleted() const;
    // Bytes of the range; -1 for an open end without a known size.
    int64_t length() const;
    int64_t downloadedSize() const;

    // The limit becomes bytesPerSecond, or 0 (no limit) when negative; true
    // when it changed.
    bool setMaxSpeed(int64_t bytesPerSecond);
    double maxSpeed() const { return limit_.load(); }
    void setSpeed(double bytesPerSecond) { speed_.store(bytesPerSecond); }
    void resetSpeed() { speed_.store(0.0); }
    double speed() const { return speed_.load(); }
    // Keeps the last positive total that the transfer reported.
    void setTransferTotal(int64_t total);
    int64_t transferTotal() const { return transferTotal_.load(); }

    void setPicked() { state_.store(SliceState::PICKED); }
    void setState(SliceState state) { state_.store(state); }
    SliceState state() const { return state_.load(); }
    int index() const { return index_; }
    int64_t begin() const { return begin_; }
    int64_t end() const { return end_; }
    // Bytes on disk, counted from begin.
    int64_t capacity() const { return bytesOnDisk_.load(); }
    int64_t cachedSize() const { return bytesInCache_.load(); }
    int64_t bytesAtStart() const { return bytesAtStart_; }
    void freeCache();

    std::shared_ptr<SliceManager> manager() const { return manager_.lock(); }
    CURL* easyHandle() const { return easy_; }

private:
    // Writes n bytes at begin + bytes on disk and counts what reached the
    // file. Call with lock_ held.
    int64_t writeToFile(const void* data, int64_t n);
    void releaseTransfer(CURLM* group);

    const int index_;
    const int64_t begin_;
    const int64_t end_;
    std::atomic<int64_t> bytesOnDisk_;
    const int64_t bytesAtStart_;
    std::atomic<double> speed_{0.0};
    CURL* easy_ = nullptr;
    std::atomic<double> limit_{0.0};
    int64_t cacheCapacity_ = 0;  // guarded by lock_
    std::atomic<int64_t> bytesInCache_{0};
    unsigned char* cache_ = nullptr;  // guarded by lock_
    std::atomic<SliceState> state_{SliceState::IDLE};
    std::atomic<int64_t> transferTotal_{0};
    std::weak_ptr<SliceManager> manager_;
    mutable std::mutex lock_;
    curl_slist* headers_ = nullptr;
};

}  // namespace DOWNLOADER
