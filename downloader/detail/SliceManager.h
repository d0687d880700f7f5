#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "downloader/DownloaderTypes.h"
#include "downloader/detail/SpeedBudget.h"

namespace DOWNLOADER {

struct DownloadContext;
class Slice;
class TargetFile;

// What one download keeps on disk and in its plan: the slices, the temporary
// file (target path + ".tmp") and the resume index (target path +
// ".efdindex") that lets a later start continue where this one stopped.
//
// The index is outside input: loading opens only a regular file (never
// through a link), refuses one larger than the plan can need before reading
// it and one with more slices than the plan can have before building them,
// and checks its header, every member's type, its age, the file's size and
// validators, that it names this download's own temporary file, and that its
// slices cover the file exactly once; any failure means a fresh start. The
// index is written to a part file created new (never through a link) and
// renamed into place, so a failed write leaves the previous index whole.
//
// Scheduling costs time linear in the number of slices: slices are taken in
// plan order from a cursor, and the slices taken and not yet finished (the
// running ones, at most the number of transfers plus those that ended since
// the last take) are kept apart, so that taking a slice, finishing the ended
// ones, releasing held transfers and the speed sum never walk the plan. The
// downloaded total is kept as the slices' bytes change. Only planning,
// loading and writing the index, verification and the final flush walk the
// plan, once each. A plan has at most kMaxSliceCount slices.
//
// Made with std::make_shared (the slices keep weak references). Everything
// runs on the task's thread, except the totals (downloadedSize, totalSize,
// resumedSize, currentSpeed), resetSpeed and setMaxSpeed, which other threads
// may call at any time: the slice list and the running slices change only on
// the task's thread and under the list's lock, and they read them under that
// lock. Not copyable.
class SliceManager : public std::enable_shared_from_this<SliceManager> {
public:
    // The header of the index file, 34 bytes without terminator.
    static constexpr char kIndexHeader[] = "DOWNLOADER:EASY-FILE-DOWNLOAD(1.0)";
    static constexpr size_t kIndexHeaderLength = sizeof(kIndexHeader) - 1;
    // The most slices a plan may have; a finer plan is refused
    // (INVALID_SLICE_POLICY), as each slice costs memory and index space.
    static constexpr int64_t kMaxSliceCount = 131072;

    // url: the redirect URL of the file information, or empty (the context's
    // url is then used).
    SliceManager(DownloadContext* context, std::string url);
    virtual ~SliceManager();
    SliceManager(const SliceManager&) = delete;
    SliceManager& operator=(const SliceManager&) = delete;

    // Restores the plan from the index for a file of size bytes with the given
    // Content-MD5. SUCCESSED, or the reason for a fresh start:
    // OPEN_INDEX_FILE_FAILED, INVALID_INDEX_FORMAT, TMP_FILE_EXPIRED,
    // TMP_FILE_CANNOT_RW, OPEN_TMP_FILE_FAILED, TMP_FILE_SIZE_ERROR,
    // REDIRECT_URL_DIFFERENT. On failure the slice list is empty and the
    // index is left on disk.
    [[nodiscard]] Result loadIndexFile(int64_t size, const std::string& contentMd5);
    void setFileSize(int64_t size) { originFileSize_ = size; }
    void setContentMd5(const std::string& contentMd5) { contentMd5_ = contentMd5; }
    // The validator that an answer's headers name: its ETag unless that is
    // weak ("W/..." promises no bytes), else its Last-Modified; "" for
    // neither, and for a value with control characters (it goes into request
    // headers). Blanks around a value do not count.
    //   ("\"v1\"", "") => "\"v1\""; ("W/\"v1\"", "Sat, ...") => "Sat, ..."
    static std::string validatorOf(std::string_view etag, std::string_view lastModified);
    // The file information's validator (validatorOf): an index that holds
    // another one, or none while this is not "", is refused; ranges are asked
    // for only of this version (If-Range), and an answer of another version
    // is refused. A value with control characters counts as none. Set before
    // loading the index.
    void setValidator(const std::string& validator);
    const std::string& validator() const { return validator_; }
    // Whether an answer with these ETag and Last-Modified headers ("" for
    // none) is of the plan's version: one of them, as validatorOf takes it,
    // is the plan's validator (so a file information with a weak ETag, whose
    // validator is its Last-Modified, matches answers by their
    // Last-Modified). An answer that names none is not. A plan without a
    // validator takes every answer: nothing tells its versions apart.
    bool isSameVersion(std::string_view etag, std::string_view lastModified) const;
    // A slice's answer is of another version (validator) than the plan: the
    // plan expires. The transfer loop ends, and finish discards the plan
    // (index and temporary file), so that the next start begins afresh, as
    // for an index of another version. Called on the task's thread.
    void noteVersionChanged(const std::string& validator);
    bool isVersionChanged() const { return versionChanged_; }
    // The file information's Content-Encoding: the representation whose bytes
    // the size and the ranges count, which every answer must be in. Without
    // it (the direct driver) the bytes are taken as served.
    void setContentEncoding(const std::string& encoding);
    // Whether an answer with this Content-Encoding ("" for none) is in the
    // representation of the file information.
    bool isSameEncoding(const std::string& encoding) const;
    // Creates the temporary file at the origin size and the fresh plan by the
    // context's slice policy; one open-ended slice when the size is unknown or
    // acceptRanges is false. CREATE_TARGET_FILE_FAILED when the file cannot be
    // created; INVALID_SLICE_POLICY, before anything is created, when the plan
    // would have more than kMaxSliceCount slices.
    [[nodiscard]] Result createTmpFile(bool acceptRanges);

    // How many slices the context's slice policy plans for a file of size
    // bytes (-1: unknown size, one slice). No slice is built.
    int64_t plannedSliceCount(int64_t size) const;

    // A slice got the whole file (200) for a range it asked for: the server
    // ignores ranges. Called on the task's thread.
    void noteRangeIgnored() { rangeIgnored_ = true; }
    bool isRangeIgnored() const { return rangeIgnored_; }
    // Gives up the plan for one slice from byte 0 with nothing downloaded,
    // for a server that ignores ranges: every slice's transfer leaves group,
    // the bytes the slices held count no more, and the index is written.
    void planWholeFile(CURLM* group);

    // The first idle slice that is not complete, marked picked; null when
    // none. With finishCompleted and a group, the slices taken before whose
    // transfer has ended are finished first (complete or not: a failed one is
    // not started again, and its bytes are kept). Amortised O(1) in the
    // number of slices.
    std::shared_ptr<Slice> nextIdleSlice(bool finishCompleted, CURLM* group);
    // The first running slice taken and not finished, or null.
    std::shared_ptr<Slice> runningSlice() const;
    // Slices that are idle and not complete.
    int unfinishedCount() const;

    // Writes the running slices' caches and the index (failures are logged).
    void saveProgress();
    // A slice's bytes could not all be written to the temporary file (a full
    // disk, an I/O error): the download cannot complete in this run, and
    // ends with FLUSH_TMP_FILE_FAILED. True for the download's first such
    // failure, which its slice logs; any thread. hasWriteFailed stays true
    // for the rest of the download.
    [[nodiscard]] bool noteWriteFailed() { return !writeFailed_.exchange(true); }
    bool hasWriteFailed() const { return writeFailed_.load(); }
    // Writes the caches, verifies (when verify is set) and moves the temporary
    // file onto the target, then deletes the index. The index is written
    // before a hash of the file and whenever the temporary file stays.
    // endedCleanly: whether the transfers ended without error or stop; a file
    // whose completeness cannot be verified (no size, no hash) is moved only
    // then. A finished plan whose hash fails is discarded (index and temporary
    // file deleted) so that the next start begins afresh. A file that misses
    // bytes because a write failed (a slice whose last transfer lost bytes,
    // Slice::hasWriteFailed, or a cache that does not reach the file now)
    // gives FLUSH_TMP_FILE_FAILED, not the missing bytes'
    // SLICE_DOWNLOAD_FAILED; the index counts only what reached the file.
    [[nodiscard]] Result finish(bool verify, bool endedCleanly);
    // SUCCESSED when the file is complete and its hash (or Content-MD5)
    // matches. With a known size every slice must be exactly complete
    // (SLICE_DOWNLOAD_FAILED). UNSURE_DOWNLOAD_COMPLETED when the size is
    // unknown and nothing could be tested. checkHash false skips the hash;
    // quiet drops the error line about missing bytes.
    [[nodiscard]] Result verify(bool checkHash, bool quiet);
    // Writes the index; false on any failure, with the previous index kept.
    [[nodiscard]] bool writeIndexFile();
    // Whether verify(true, ...) reads the whole file: a hash that applies, or
    // the answer's Content-MD5 when that check is on.
    [[nodiscard]] bool checksContent() const;
    // Closes and deletes the temporary file and deletes the index; the plan in
    // memory stays as it is (other threads may be reading its totals).
    void discard();

    // Bytes on disk plus bytes in the caches of every slice.
    int64_t downloadedSize() const { return downloadedBytes_.load(); }
    // A slice's bytes on disk and in its cache changed by change bytes.
    void addDownloadedBytes(int64_t change) { downloadedBytes_.fetch_add(change); }
    // The origin size when above 0, else the sum of the transfers' totals.
    int64_t totalSize() const;
    // Bytes restored from the index when the slices were built.
    int64_t resumedSize() const { return resumedBytes_.load(); }
    // Sum of the running transfers' speed samples, each cut to a whole number.
    int64_t currentSpeed() const;
    void resetSpeed();
    // The context's maxDownloadSpeed becomes the limit of the whole download,
    // which all its transfers draw on (negative: no limit).
    void setMaxSpeed();
    SpeedBudget& speedBudget() { return speedBudget_; }
    // Slices whose transfer runs.
    int transferCount() const;
    // Releases the transfers held for the speed limit when the budget allows
    // bytes again, one after the other from where the last release stopped, so
    // that every held transfer gets its turn; returns how long until one still
    // held is due (max when none is).
    std::chrono::steady_clock::duration releaseDueTransfers();
    // Takes every slice's transfer out of group and releases it, so that the
    // group can be cleaned up; caches stay.
    void detachAll(CURLM* group);

    std::shared_ptr<TargetFile> targetFile() const { return targetFile_; }
    const std::string& url() const { return url_; }
    DownloadContext* context() const { return context_; }
    int64_t originFileSize() const { return originFileSize_; }
    const std::string& contentMd5() const { return contentMd5_; }
    const std::string& indexPath() const { return indexPath_; }
    std::string tmpFilePath() const;
    // The plan; on the task's thread only.
    const std::vector<std::shared_ptr<Slice>>& slices() const { return slices_; }
    // Logs the slice table to the verbose output.
    void sliceTableText() const;

private:
    // Whether the context's hash is to be checked for this plan's size.
    [[nodiscard]] bool hashApplies() const;
    // The slice size of the context's policy for a file of size bytes; 0 or
    // less: no slices.
    int64_t sliceSizeFor(int64_t size) const;
    void planSlices(bool acceptRanges);
    // The slice list is new (planned, restored or replaced): the totals and
    // the scheduling start from it. Under the list's lock once other threads
    // may read it.
    void startSchedule();
    // Finishes the slices taken whose transfer has ended, and forgets them.
    void finishEndedSlices(CURLM* group);
    [[nodiscard]] Result flushRunningSlices();
    // The size is known and every slice is exactly complete.
    [[nodiscard]] bool isWhole() const;

    std::string url_;
    int64_t originFileSize_ = -1;
    std::string contentMd5_;
    std::string validator_;
    bool checksEncoding_ = false;
    std::string contentEncoding_;  // normalised, "" for none
    std::string indexPath_;
    // Changed on the task's thread only, under slicesMutex_ once other
    // threads may read it.
    std::vector<std::shared_ptr<Slice>> slices_;
    // Slices before it were taken or were complete when it passed them.
    size_t nextIdle_ = 0;
    // Slices taken and not finished, in the order taken; changed on the task's
    // thread only, under slicesMutex_.
    std::vector<std::shared_ptr<Slice>> taken_;
    size_t releaseFrom_ = 0;  // where the next release of held transfers begins
    std::atomic<int64_t> downloadedBytes_{0};
    std::atomic<int64_t> resumedBytes_{0};
    mutable std::mutex slicesMutex_;
    SpeedBudget speedBudget_;
    std::shared_ptr<TargetFile> targetFile_;
    DownloadContext* context_;
    bool rangeIgnored_ = false;
    bool versionChanged_ = false;
    std::atomic<bool> writeFailed_{false};
    // The index was written by this manager and not removed since: its name
    // is on disk, so a save need not wait for the folder again.
    bool indexNameDurable_ = false;
};

}  // namespace DOWNLOADER
