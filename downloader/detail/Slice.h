#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "downloader/DownloaderTypes.h"
#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace DOWNLOADER {

class SliceManager;
class SpeedBudget;

enum class SliceState : int {
    IDLE = 0,          // planned or restored, not taken
    PICKED = 1,        // taken by the slice manager for a start
    RUNNING = 2,       // started; stays so after it is finished
    START_FAILED = 3,  // its start failed
};

// One byte range [begin, end] of the remote file (end -1: up to the end of the
// file) and what of it reached the temporary file.
//
// start() runs the range's transfer on a libcurl easy handle of its own in the
// task's transfer group. Received bytes go through the slice's write cache into
// the temporary file at begin + the bytes on disk. The cache takes the slice's
// share of the download's cache size, but never more than kWriteBlockSize:
// the bytes are then still in the processor's caches when they are written,
// which a cache of many MiB defeats (the copy into the file then runs from
// main memory at a fraction of the speed). The bytes on disk count only
// what reached the file, so a resume fetches everything else again; nothing is
// ever written past the range's end. The bytes are taken as served: no
// encoding is asked for and none is undone.
//
// Before the first byte of an answer is taken, the answer is checked against
// what was asked: a ranged or resumed request takes only a 206 with the
// matching Content-Range, a request from byte 0 a 200 or a 206 from 0; a given
// Content-Length must be the range's (the whole file's for a 200), and the
// Content-Encoding that of the file information. A 206 must be of the plan's
// version (its ETag or its Last-Modified is the plan's validator): one of
// another version tells the manager that the plan expired. Anything else ends
// the transfer with a write error and writes nothing; a 200 (the whole file)
// to a ranged request also tells the manager that the server ignores ranges.
// A 200 from byte 0 of another version than the plan's brings the whole file
// of that version: the plan then holds that version's validator.
//
// A slice is complete only when its bytes fill the range and its last
// transfer did not fail. A transfer fails when it ends with a libcurl error or
// a status other than 200/206; one whose answer turned out longer or shorter
// than the range also gives up the bytes it brought, as they are not the
// file's.
//
// A write of its bytes that the file does not take whole (a full disk, an I/O
// error, a file too large for its volume) fails the slice's transfer: what
// reached the file stays counted, the rest is dropped, and the slice takes no
// further byte of that transfer, which libcurl then ends with a write error.
// The manager hears of it (SliceManager::noteWriteFailed); the download's
// first such failure is logged with the system's cause, later ones are not.
//
// start(), the transfer callbacks, write(), flush(), finish() and detach() run
// on the task's thread; the byte counters, the speed sample, the transfer
// total and isTransferring() are read from other threads (downloadedSize()
// reads both counters under the slice's lock). Every change of the bytes on
// disk and in the cache is also added to the manager's total. The slice
// refers to its manager weakly. Not copyable.
class Slice {
public:
    // The most bytes that a slice gathers before it writes them.
    static constexpr int64_t kWriteBlockSize = 256 * 1024;

    Slice(int index, int64_t begin, int64_t end, int64_t bytesOnDisk,
          std::shared_ptr<SliceManager> manager);
    virtual ~Slice();
    Slice(const Slice&) = delete;
    Slice& operator=(const Slice&) = delete;

    // Starts the range's transfer from begin + the bytes on disk in group, with
    // a write cache of cacheSize bytes (at most kWriteBlockSize). The transfer
    // draws on the download's speed budget (the manager's). A transfer that
    // ended before (a restart) is released first and its cached bytes written.
    // INIT_CURL_FAILED, SET_CURL_OPTION_FAILED or ADD_CURL_HANDLE_FAILED leave
    // the slice in START_FAILED without a handle or a cache.
    [[nodiscard]] Result start(CURLM* group, int64_t cacheSize, const std::string& caPath);
    // The first step of a start: the state becomes running and the slice gets
    // a write cache of cacheSize bytes, at most kWriteBlockSize (none for 0 or
    // when the allocation fails: the slice then writes straight to the file).
    void beginTransfer(int64_t cacheSize);
    // Ends the slice's transfer: leaves the group (when given), releases the
    // transfer, writes and frees the cache. The state stays running.
    void finish(CURLM* group);
    // Takes the transfer out of the group and releases it; the cache stays.
    void detach(CURLM* group);
    // The transfer group reported the transfer ended with code and the HTTP
    // status: it no longer counts as running (speed sample 0). A libcurl
    // error, a status other than 200/206, or an answer whose length disagreed
    // with the range leaves the slice failed (see the class comment).
    void endTransfer(CURLcode code, long status);
    // A transfer was started and has not ended.
    bool isTransferring() const { return transferring_.load(); }
    // Its transfer is paused until the speed budget allows bytes again; on
    // the task's thread only.
    bool isHeld() const { return held_; }
    // A transfer that the download's speed budget refused bytes is held
    // (paused) until the budget allows bytes again; this releases it when it
    // does by now (or the limit was lifted) and returns how long until a
    // transfer still held is due (max when none is).
    std::chrono::steady_clock::duration releaseIfDue(SpeedBudget& budget);
    // Writes the cached bytes to the file. Passes when the slice is not
    // running or has no cache; false when not all cached bytes reached the
    // file (those are dropped, and fetched again by a later start; the
    // transfer's write has failed).
    [[nodiscard]] bool flush();
    // Takes n received bytes. False (refused) when the manager or its
    // temporary file is gone, a file write fell short now or before in this
    // transfer (hasWriteFailed), or the bytes run past the range's end (what
    // fits is kept).
    [[nodiscard]] bool write(const void* data, int64_t n);
    // A write of the last transfer's bytes (or of its cache since) fell short
    // of the file; cleared when the next transfer starts, which fetches them
    // again.
    bool hasWriteFailed() const { return writeFailed_.load(); }

    // The range's bytes are all on disk or in the cache and the last transfer
    // did not fail. An open-ended range ends at the manager's origin size - 1,
    // so without a size it never completes.
    bool isCompleted() const;
    // Bytes of the range; -1 for an open end without a known size.
    int64_t length() const;
    int64_t downloadedSize() const;

    // The limit its transfers run under, bytes per second: the download's,
    // shared by all its slices (0: none).
    double maxSpeed() const;
    void setSpeed(double bytesPerSecond) { speed_.store(bytesPerSecond); }
    void resetSpeed() { speed_.store(0.0); }
    double speed() const { return speed_.load(); }
    // Keeps the last positive total that the transfer reported.
    void setTransferTotal(int64_t total);
    int64_t transferTotal() const { return transferTotal_.load(); }

    void setPicked() { state_.store(SliceState::PICKED); }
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

    // libcurl's callbacks; user is the slice. None of them throws.
    static size_t onWrite(char* data, size_t size, size_t count, void* user);
    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static int onTransferInfo(void* user, curl_off_t downloadTotal, curl_off_t downloaded,
                              curl_off_t uploadTotal, curl_off_t uploaded);
    static int onDebug(CURL* easy, curl_infotype type, char* data, size_t size, void* user);

private:
    // Tells the manager by how much the bytes on disk and in the cache
    // together changed while it lived (made and ended under the slice's lock),
    // so that the download's total is kept without a walk over the slices.
    class CountChange;

    // Writes n bytes at begin + bytes on disk and counts what reached the
    // file; a short write keeps the system's error for failWrite.
    int64_t writeToFile(const void* data, int64_t n) REQUIRES(lock_);
    // A write fell short (failure says how): the transfer takes no more
    // bytes and the manager is told; the download's first such failure is
    // logged, with writeError_ as its cause.
    void failWrite(const std::string& failure) REQUIRES(lock_);
    void releaseTransfer(CURLM* group);
    // Sets every option of a new transfer but its position.
    CURLcode setTransferOptions(const std::string& caPath);
    // Sets the position; logs a refusal.
    CURLcode setPosition();
    // Whether the answer under way is what the request asked for; logs a
    // refusal.
    bool isAnswerAccepted();
    // Undoes a start that failed at its given step.
    Result failStart(Result result);
    // Whether the download's speed budget allows n more bytes; when not, the
    // transfer is to be held until it does.
    bool isWithinLimit(size_t n);

    const int index_;
    const int64_t begin_;
    const int64_t end_;
    std::atomic<int64_t> bytesOnDisk_;
    const int64_t bytesAtStart_;
    std::atomic<double> speed_{0.0};
    CURL* easy_ = nullptr;
    int64_t cacheCapacity_ GUARDED_BY(lock_) = 0;
    std::atomic<int64_t> bytesInCache_{0};
    unsigned char* cache_ GUARDED_BY(lock_) = nullptr;
    std::atomic<SliceState> state_{SliceState::IDLE};
    std::atomic<int64_t> transferTotal_{0};
    std::weak_ptr<SliceManager> manager_;
    mutable PULIB::Mutex lock_;
    curl_slist* headers_ = nullptr;

    std::atomic<bool> failed_{false};  // the last transfer failed
    // A write of the transfer under way (or of its cache since) fell short.
    std::atomic<bool> writeFailed_{false};
    unsigned long writeError_ GUARDED_BY(lock_) = 0;  // the system's error of the last short write

    // The transfer under way; touched on the task's thread only.
    std::atomic<bool> transferring_{false};
    int64_t requestOffset_ = 0;     // the first byte asked for
    int64_t startBytesOnDisk_ = 0;  // the bytes on disk when it started
    std::string contentRange_;      // of the answer under way
    std::string contentEncoding_;   // of the answer under way
    std::string etag_;              // of the answer under way
    std::string lastModified_;      // of the answer under way
    bool answerChecked_ = false;    // the answer was looked at
    bool overran_ = false;          // bytes came past the range's end
    bool held_ = false;  // paused for the speed limit
};

}  // namespace DOWNLOADER
