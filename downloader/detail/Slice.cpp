/*
 * Downloads one byte range of the target file, from begin_ to end_ (to the file's end when end_ is
 * below 0), over its own libcurl easy handle in a multi handle that the caller drives. start sets
 * the handle up for the bytes still missing; onHeader collects the answer's headers, and the first
 * onWrite of each answer has isAnswerAccepted judge it against the slice manager's plan. Accepted
 * bytes pass the shared speed budget, then go through a cache into the file at begin_ plus the
 * bytes already on disk. endTransfer judges the ended transfer, and CountChange passes the count
 * changes of the locked methods to the manager's total.
 */
#include "downloader/detail/Slice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "downloader/detail/AsciiText.h"
#include "downloader/detail/CurlOptions.h"
#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/FileUtil.h"
#include "downloader/detail/Log.h"
#include "downloader/detail/SliceManager.h"
#include "downloader/detail/SpeedBudget.h"
#include "downloader/detail/TargetFile.h"

namespace DOWNLOADER {

namespace {

// When the context reports the disk over 95 percent busy, a write that has just emptied the cache
// waits up to 5 ms on the done event before going on.
constexpr double kDiskBusyPercentLimit = 95.0;
constexpr int kDiskBusyPauseMs = 5;
constexpr long kLowSpeedLimit = 30;  // bytes per second ...
constexpr long kLowSpeedTime = 30;   // ... for this many seconds ends a transfer
constexpr long kReceiveBufferSize = 102400;
// Holds "first-last" for two 64-bit offsets: at most 19 digits each plus the dash and the
// terminator, well under 64.
constexpr size_t kRangeTextLimit = 64;
// Lowercase header prefixes: onHeader lowers the start of each line before comparing, so
// "Content-Range:" and "content-range:" both match.
constexpr std::string_view kContentRange = "content-range:";
constexpr std::string_view kContentEncoding = "content-encoding:";
constexpr std::string_view kEtag = "etag:";
constexpr std::string_view kLastModified = "last-modified:";

// A header value arrives with the line's CR LF and any space after the colon; both ends are
// stripped.
std::string_view trimmed(std::string_view text) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A Content-Range value: "bytes 100-199/1000" => (100, 199, 1000);
// "bytes 0-9/*" => (0, 9, -1). False for anything else.
bool parseContentRange(const std::string& value, int64_t& first, int64_t& last, int64_t& total) {
    long long a = 0;
    long long b = 0;
    char rest[32] = {};
    // %31s stops at a blank and fits rest; fewer than three fields, a negative first byte or a
    // last byte before the first are refused.
    if (std::sscanf(value.c_str(), "bytes %lld-%lld/%31s", &a, &b, rest) != 3 || a < 0 || b < a) {
        return false;
    }
    if (std::strcmp(rest, "*") == 0) {
        total = -1;
    } else {
        char* end = nullptr;
        const long long t = std::strtoll(rest, &end, 10);
        // The total must be all digits and larger than the last byte: "bytes 0-9/10" passes,
        // "bytes 0-9/9" and "bytes 0-9/10x" do not.
        if (end == rest || *end != '\0' || t <= b) {
            return false;
        }
        total = t;
    }
    first = a;
    last = b;
    return true;
}

}  // namespace

// Brackets a change of the slice's counts: it takes disk plus cache bytes when made and passes the
// difference to the manager's addDownloadedBytes when it goes. Each user makes it after taking
// lock_, so it reports before the lock is released. Example: a flush that moves 4096 cached bytes
// to disk leaves the sum as it was and reports nothing; one that writes only 1000 of them reports
// -3096.
class Slice::CountChange {
public:
    explicit CountChange(Slice& slice) : slice_(slice), before_(counted()) {}
    ~CountChange() {
        const int64_t change = counted() - before_;
        if (change != 0) {
            // With the manager gone the change is not passed on.
            if (auto manager = slice_.manager_.lock()) {
                manager->addDownloadedBytes(change);
            }
        }
    }
    CountChange(const CountChange&) = delete;
    CountChange& operator=(const CountChange&) = delete;

private:
    int64_t counted() const { return slice_.bytesOnDisk_.load() + slice_.bytesInCache_.load(); }

    Slice& slice_;
    const int64_t before_;
};

// bytesOnDisk is what an earlier run already left in the file; the next write goes to begin plus
// that count, and it is not added to the manager's total here.
Slice::Slice(int index, int64_t begin, int64_t end, int64_t bytesOnDisk,
             std::shared_ptr<SliceManager> manager)
    : index_(index),
      begin_(begin),
      end_(end),
      bytesOnDisk_(bytesOnDisk),
      bytesAtStart_(bytesOnDisk),
      manager_(manager) {}

// Cleans up a handle that no release freed; curl_slist_free_all and free do nothing for null.
Slice::~Slice() {
    if (easy_ != nullptr) {
        curl_easy_reset(easy_);
        curl_easy_cleanup(easy_);
    }
    curl_slist_free_all(headers_);
    // The manager's total is not told: the slice is gone from its plan.
    std::free(cache_);
}

// Readies the slice for a new transfer: RUNNING lets flush write, the old cache goes and a new one
// of min(cacheSize, kWriteBlockSize) bytes is made. With cacheSize 0 or a failed malloc there is
// no cache and write goes straight to the file. The CountChange takes any cached bytes out of the
// manager's total.
void Slice::beginTransfer(int64_t cacheSize) {
    state_.store(SliceState::RUNNING);
    PULIB::MutexLock lock(lock_);
    const CountChange change(*this);
    std::free(cache_);
    cache_ = nullptr;
    cacheCapacity_ = 0;
    bytesInCache_.store(0);
    const int64_t capacity = std::min(cacheSize, kWriteBlockSize);
    if (capacity > 0) {
        cache_ = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(capacity)));
        cacheCapacity_ = cache_ != nullptr ? capacity : 0;
    }
}

// Sets up and adds a transfer for the slice's missing bytes. On a restart the old handle leaves
// the group first, and flush must come before beginTransfer, which drops the cache and its count.
// Each failure after beginTransfer goes through failStart, which leaves the state START_FAILED.
Result Slice::start(CURLM* group, int64_t cacheSize, const std::string& caPath) {
    auto manager = manager_.lock();
    if (!manager) {
        state_.store(SliceState::START_FAILED);
        return INIT_CURL_FAILED;
    }
    DownloadContext* context = manager->context();
    if (easy_ != nullptr) {
        // A restart: the ended transfer goes first, and what it cached stays
        // (a failed write is logged; those bytes are fetched again).
        releaseTransfer(group);
        static_cast<void>(flush());
    }
    beginTransfer(cacheSize);
    easy_ = curl_easy_init();
    if (easy_ == nullptr) {
        writeLog(context->errorOutput, "[downloader] curl_easy_init failed.");
        return failStart(INIT_CURL_FAILED);
    }
    // setTransferOptions works out requestOffset_, which setPosition then uses.
    const CURLcode optionCode = setTransferOptions(caPath);
    if (optionCode != CURLE_OK) {
        writeLog(context->errorOutput, "[downloader] Slice[%d] option refused: %ld(%s).", index_,
                 static_cast<long>(optionCode), curl_easy_strerror(optionCode));
        return failStart(SET_CURL_OPTION_FAILED);
    }
    if (setPosition() != CURLE_OK) {
        return failStart(SET_CURL_OPTION_FAILED);
    }
    const CURLMcode addCode = curl_multi_add_handle(group, easy_);
    if (addCode != CURLM_OK) {
        writeLog(context->errorOutput, "[downloader] curl_multi_add_handle failed: %ld.",
                 static_cast<long>(addCode));
        return failStart(ADD_CURL_HANDLE_FAILED);
    }
    // Set only once the handle is in the group.
    transferring_.store(true);
    return SUCCESSED;
}

// Undoes a start that failed before or at curl_multi_add_handle, so the handle is not in the group
// and need not leave it; curl_easy_cleanup does nothing for a null handle. The cache goes too, and
// freeCache takes its bytes out of the manager's total.
Result Slice::failStart(Result result) {
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
    curl_slist_free_all(headers_);
    headers_ = nullptr;
    freeCache();
    state_.store(SliceState::START_FAILED);
    return result;
}

// Resets the per-transfer flags and sets every option but the range. The request starts after the
// bytes on disk: begin_ 1000 with 250 on disk asks from 1250. A slice from 0 with no end asks for
// the whole file without a range.
CURLcode Slice::setTransferOptions(const std::string& caPath) {
    auto manager = manager_.lock();
    const DownloadContext& context = *manager->context();
    startBytesOnDisk_ = bytesOnDisk_.load();
    requestOffset_ = begin_ + startBytesOnDisk_;
    const bool ranged = end_ >= 0 || requestOffset_ > 0;
    contentRange_.clear();
    contentEncoding_.clear();
    answerChecked_ = false;
    overran_ = false;
    failed_.store(false);
    writeFailed_.store(false);
    held_ = false;
    // The manager's URL when it has one, else the context's.
    const std::string& url = manager->url().empty() ? context.url : manager->url();

    CURLcode code = CURLE_OK;
    // Only the first refused option counts: after it every set does nothing, and code holds that
    // failure.
    const auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) {
            code = curl_easy_setopt(easy_, option, value);
        }
    };
    set(CURLOPT_VERBOSE, 1L);
    set(CURLOPT_DEBUGFUNCTION, &Slice::onDebug);
    set(CURLOPT_DEBUGDATA, this);
    if (code == CURLE_OK) {
        code = setConnectionOptions(easy_, caPath);
    }
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_LOW_SPEED_LIMIT, kLowSpeedLimit);
    set(CURLOPT_LOW_SPEED_TIME, kLowSpeedTime);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(context.networkConnectionTimeout));
    // A total transfer timeout only when one above 0 is given.
    if (context.networkTimeout > 0) {
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(context.networkTimeout));
    }
    set(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    // No CURLOPT_ACCEPT_ENCODING: the file is the bytes as served, which the
    // size and the ranges count. Decoded bytes would line up with neither.
    if (!context.currentDohUrl.empty()) {
        set(CURLOPT_DOH_URL, context.currentDohUrl.c_str());
        set(CURLOPT_DOH_SSL_VERIFYPEER, 1L);
        set(CURLOPT_DOH_SSL_VERIFYHOST, 2L);
        writeLog(context.errorOutput, "[downloader] use doh domain: %s",
                 context.currentDohUrl.c_str());
    }
    // The limit is kept by holding the transfer when it runs ahead (see
    // isWithinLimit), not by libcurl's receive limit, which lets whatever
    // the socket buffers hold through at once.
    set(CURLOPT_FORBID_REUSE, 0L);
    set(CURLOPT_WRITEFUNCTION, &Slice::onWrite);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_HEADERFUNCTION, &Slice::onHeader);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_XFERINFOFUNCTION, &Slice::onTransferInfo);
    set(CURLOPT_XFERINFODATA, this);
    set(CURLOPT_PRIVATE, this);
    curl_slist_free_all(headers_);
    headers_ = makeHeaderList(context);
    // If-Range only on a ranged request, and only when the manager holds a validator of the
    // planned version.
    if (ranged && !manager->validator().empty()) {
        // A range only of the version that the plan holds: for another one
        // the server sends the whole file, and the plan starts again.
        const std::string line = "If-Range: " + manager->validator();
        writeLog(context.verboseOutput, "[downloader] CURLOPT_HTTPHEADER: %s.", line.c_str());
        curl_slist* grown = curl_slist_append(headers_, line.c_str());
        // On failure headers_ still owns the old list; start then calls failStart, which frees it.
        if (grown == nullptr) {
            return CURLE_OUT_OF_MEMORY;
        }
        headers_ = grown;
    }
    if (headers_ != nullptr) {
        set(CURLOPT_HTTPHEADER, headers_);
    }
    return code;
}

// A bounded slice asks for "offset-end": begin_ 0, end_ 999 and 400 on disk give "400-999". An
// open slice resumes from the offset instead, which for offset 0 is a plain request.
CURLcode Slice::setPosition() {
    auto manager = manager_.lock();
    const LogSink& errorOutput = manager->context()->errorOutput;
    const LogSink& verboseOutput = manager->context()->verboseOutput;
    if (end_ >= 0) {
        char range[kRangeTextLimit];
        std::snprintf(range, sizeof(range), "%lld-%lld", static_cast<long long>(requestOffset_),
                      static_cast<long long>(end_));
        writeLog(verboseOutput, "[downloader] CURLOPT_RANGE: %s.", range);
        const CURLcode code = curl_easy_setopt(easy_, CURLOPT_RANGE, range);
        if (code != CURLE_OK) {
            writeLog(errorOutput, "[downloader] CURLOPT_RANGE failed: %ld(%s).",
                     static_cast<long>(code), curl_easy_strerror(code));
        }
        return code;
    }
    writeLog(verboseOutput, "[downloader] CURLOPT_RESUME_FROM_LARGE: %lld.",
             static_cast<long long>(requestOffset_));
    const CURLcode code =
        curl_easy_setopt(easy_, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(requestOffset_));
    if (code != CURLE_OK) {
        writeLog(errorOutput, "[downloader] CURLOPT_RESUME_FROM_LARGE failed: %ld.",
                 static_cast<long>(code));
    }
    return code;
}

// Judges one answer from its status, headers and length, before its first byte is written. A
// ranged request answered 200 with the whole file is refused and reported to the manager; a 206 of
// another version is reported as a version change; otherwise the answer passes when its encoding
// is the planned one and it is either a 206 of exactly the bytes asked or a 200 with the whole
// file.
bool Slice::isAnswerAccepted() {
    auto manager = manager_.lock();
    if (!manager) {
        return false;
    }
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t contentLength = -1;
    curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
    const int64_t size = manager->originFileSize();
    // The last byte asked for: end_, or for an open slice the file's last byte (size 1000 gives
    // 999), or -1 when the size is unknown.
    const int64_t expectedLast = end_ >= 0 ? end_ : (size > 0 ? size - 1 : -1);
    const bool ranged = end_ >= 0 || requestOffset_ > 0;
    // Another encoding is another representation: its bytes are not the
    // ones the size and the ranges count.
    const bool sameEncoding = manager->isSameEncoding(contentEncoding_);

    int64_t first = -1;
    int64_t last = -1;
    int64_t total = -1;
    const bool hasRange = parseContentRange(contentRange_, first, last, total);
    const bool rangeMatches = hasRange && first == requestOffset_ &&
                              (expectedLast < 0 || last == expectedLast) &&
                              (size <= 0 || total < 0 || total == size) &&
                              (contentLength < 0 || contentLength == last - first + 1);
    // A 200 sends the whole file: of the known size, when it says its length.
    const bool wholeFile =
        status == 200 && (size <= 0 || contentLength < 0 || contentLength == size);
    if (sameEncoding && wholeFile && ranged) {
        // Allowed by HTTP, and what If-Range asks for when the file changed.
        manager->noteRangeIgnored();
        writeLog(manager->context()->errorOutput,
                 "[downloader] Slice[%d] got the whole file for a range from %lld.", index_,
                 static_cast<long long>(requestOffset_));
        // Refusing makes onWrite return 0, which libcurl ends as a write error.
        return false;
    }
    // The bytes of another version do not fit the plan's: the plan expires,
    // whatever the server does with If-Range.
    const bool sameVersion = manager->isSameVersion(etag_, lastModified_);
    if (status == 206 && !sameVersion) {
        manager->noteVersionChanged(SliceManager::validatorOf(etag_, lastModified_));
        return false;
    }
    const bool accepted = sameEncoding && (status == 206 ? rangeMatches : wholeFile);
    // An accepted 200 here answered an unranged request: a ranged one with the whole file and the
    // same encoding was refused above.
    if (accepted && status == 200 && !sameVersion) {
        // The whole file from byte 0, all of one version: the plan is that
        // version's now, so that a resume asks for its ranges.
        manager->setValidator(SliceManager::validatorOf(etag_, lastModified_));
    }
    if (!accepted) {
        writeLog(manager->context()->errorOutput,
                 "[downloader] Slice[%d] answer refused: HTTP %ld, Content-Range: \"%s\", asked "
                 "from %lld to %lld, Content-Length: %lld, Content-Encoding: \"%s\".",
                 index_, status, contentRange_.c_str(), static_cast<long long>(requestOffset_),
                 static_cast<long long>(expectedLast), static_cast<long long>(contentLength),
                 contentEncoding_.c_str());
    }
    return accepted;
}

// The first call of each answer checks it. A refused answer, a failed write or an exception
// returns 0, which libcurl ends as a write error; exceptions are caught here because they must not
// pass through libcurl's C frames.
size_t Slice::onWrite(char* data, size_t size, size_t count, void* user) {
    auto* slice = static_cast<Slice*>(user);
    const size_t n = size * count;
    try {
        if (!slice->answerChecked_) {
            if (!slice->isAnswerAccepted()) {
                return 0;
            }
            slice->answerChecked_ = true;
        }
        if (!slice->isWithinLimit(n)) {
            // libcurl keeps the bytes and hands them over again after
            // releaseIfDue().
            return CURL_WRITEFUNC_PAUSE;
        }
        if (!slice->write(data, static_cast<int64_t>(n))) {
            return 0;
        }
        // The speed kept is libcurl's average for this transfer, taken after each chunk.
        curl_off_t speed = 0;
        if (curl_easy_getinfo(slice->easy_, CURLINFO_SPEED_DOWNLOAD_T, &speed) == CURLE_OK) {
            slice->speed_.store(static_cast<double>(speed));
        }
        return n;
    } catch (...) {
        return 0;
    }
}

// True when the shared budget lets n bytes through or the manager is gone; otherwise held_ marks
// the transfer for releaseIfDue.
bool Slice::isWithinLimit(size_t n) {
    // One budget for the whole download: a slice that starts gets no
    // allowance of its own, so short slices cannot run ahead of the limit.
    auto manager = manager_.lock();
    if (!manager || manager->speedBudget().mayTake(static_cast<int64_t>(n))) {
        return true;
    }
    held_ = true;
    return false;
}

// For the caller that drives the group: how long until this slice should be looked at again, max
// when it holds nothing. A held slice is resumed once the budget is due.
std::chrono::steady_clock::duration Slice::releaseIfDue(SpeedBudget& budget) {
    if (!held_ || easy_ == nullptr) {
        return std::chrono::steady_clock::duration::max();
    }
    const auto wait = budget.dueIn();
    if (wait > std::chrono::steady_clock::duration::zero()) {
        return wait;
    }
    // The write callback may run inside curl_easy_pause and hold it again.
    held_ = false;
    curl_easy_pause(easy_, CURLPAUSE_CONT);
    return held_ ? budget.dueIn() : std::chrono::steady_clock::duration::max();
}

// Takes each header line of each answer, CR LF included; a status line starts a new answer and
// clears what the last one left.
size_t Slice::onHeader(char* data, size_t size, size_t count, void* user) {
    auto* slice = static_cast<Slice*>(user);
    const size_t n = size * count;
    try {
        const std::string_view line(data, n);
        if (line.compare(0, 5, "HTTP/") == 0) {
            // A new answer (after a redirect or an interim one) starts afresh.
            slice->contentRange_.clear();
            slice->contentEncoding_.clear();
            slice->etag_.clear();
            slice->lastModified_.clear();
            slice->answerChecked_ = false;
        } else if (asciiLower(line.substr(0, kContentRange.size())) == kContentRange) {
            slice->contentRange_ = std::string(trimmed(line.substr(kContentRange.size())));
        } else if (asciiLower(line.substr(0, kContentEncoding.size())) == kContentEncoding) {
            slice->contentEncoding_ = std::string(trimmed(line.substr(kContentEncoding.size())));
        } else if (asciiLower(line.substr(0, kEtag.size())) == kEtag) {
            slice->etag_ = std::string(trimmed(line.substr(kEtag.size())));
        } else if (asciiLower(line.substr(0, kLastModified.size())) == kLastModified) {
            slice->lastModified_ = std::string(trimmed(line.substr(kLastModified.size())));
        }
    } catch (...) {
        return 0;
    }
    return n;
}

// libcurl calls this while the transfer runs because CURLOPT_NOPROGRESS is 0; returning 0 lets it
// go on.
int Slice::onTransferInfo(void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t,
                          curl_off_t) {
    static_cast<Slice*>(user)->setTransferTotal(static_cast<int64_t>(downloadTotal));
    return 0;
}

// With CURLOPT_VERBOSE on, libcurl's informational text goes to the verbose output; header and
// data traffic are skipped.
int Slice::onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_TEXT) {
        return 0;
    }
    try {
        if (auto manager = static_cast<Slice*>(user)->manager_.lock()) {
            const std::string text(data, size);
            writeLog(manager->context()->verboseOutput, "[downloader debug info]:%s", text.c_str());
        }
    } catch (...) {
        // A log line lost; the transfer goes on.
    }
    return 0;
}

// Takes the handle out of the group and frees it but, unlike finish, keeps the cache and the
// counts.
void Slice::detach(CURLM* group) { releaseTransfer(group); }

// Called with libcurl's result and the HTTP status once a transfer ends. It fails the slice when
// the result is not CURLE_OK, isGoodResponseCode refuses the status, the answer ran past the
// range, a clean end left bytes missing, or a write failed. A 1000-byte range started with 200 on
// disk that ends cleanly at 900 is cut short: the counts go back to 200 and the manager's total
// falls by 700.
void Slice::endTransfer(CURLcode code, long status) {
    transferring_.store(false);
    speed_.store(0.0);
    const bool endedCleanly = code == CURLE_OK && isGoodResponseCode(status);
    if (code == CURLE_RANGE_ERROR && status == 200) {
        // libcurl ends a resumed transfer answered with the whole file before
        // a byte reaches onWrite.
        if (auto manager = manager_.lock()) {
            manager->noteRangeIgnored();
        }
    }
    const int64_t rangeLength = length();
    // Bytes that the file did not take are missing by our fault, not the
    // answer's.
    const bool cutShort =
        endedCleanly && !writeFailed_.load() && rangeLength >= 0 && downloadedSize() < rangeLength;
    if (overran_ || cutShort) {
        // The answer was not the range it claimed to be: none of its bytes
        // can be trusted, nor kept for a resume.
        {
            PULIB::MutexLock lock(lock_);
            const CountChange change(*this);
            bytesInCache_.store(0);
            bytesOnDisk_.store(startBytesOnDisk_);
        }
        if (auto manager = manager_.lock()) {
            writeLog(manager->context()->errorOutput,
                     "[downloader] Slice[%d] answer %s than its range; its bytes are given up.",
                     index_, overran_ ? "longer" : "shorter");
        }
    }
    if (!endedCleanly || overran_ || cutShort || writeFailed_.load()) {
        failed_.store(true);
    }
}

// Takes the handle out of the group when one is given, then frees the header list and the handle;
// the cache and the counts stay. CURLM_CALL_MULTI_PERFORM is not logged as a failure.
void Slice::releaseTransfer(CURLM* group) {
    transferring_.store(false);
    if (easy_ == nullptr) {
        return;
    }
    if (group != nullptr) {
        const CURLMcode code = curl_multi_remove_handle(group, easy_);
        if (code != CURLM_OK && code != CURLM_CALL_MULTI_PERFORM) {
            if (auto manager = manager_.lock()) {
                writeLog(manager->context()->errorOutput,
                         "[downloader] curl_multi_remove_handle failed: %ld.",
                         static_cast<long>(code));
            }
        }
    }
    curl_slist_free_all(headers_);
    headers_ = nullptr;
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
}

// Ends the slice's transfer for good: the cached bytes go to the file before the cache is freed,
// so freeCache drops only what flush left, as when the slice was not RUNNING.
void Slice::finish(CURLM* group) {
    releaseTransfer(group);
    // A failed write is logged; the slice is then incomplete and its missing
    // bytes are fetched again.
    static_cast<void>(flush());
    freeCache();
}

// Drops the cache with its unwritten bytes; CountChange takes them out of the manager's total.
void Slice::freeCache() {
    PULIB::MutexLock lock(lock_);
    const CountChange change(*this);
    std::free(cache_);
    cache_ = nullptr;
    cacheCapacity_ = 0;
    bytesInCache_.store(0);
}

// Writes at the slice's next file position and advances bytesOnDisk_ by what was taken, even when
// short, so the position stays right. Each caller holds lock_. With no file it writes nothing and
// records no error.
int64_t Slice::writeToFile(const void* data, int64_t n) {
    auto manager = manager_.lock();
    std::shared_ptr<TargetFile> file = manager ? manager->targetFile() : nullptr;
    if (!file) {
        writeError_ = 0;
        return 0;
    }
    // Cleared first so that a short write's error is this write's own.
    clearSystemError();
    const int64_t written = file->writeAt(begin_ + bytesOnDisk_.load(), data, n);
    writeError_ = written < n ? systemError() : 0;
    bytesOnDisk_.fetch_add(written);
    return written;
}

// Marks the transfer's writes as failed, so later chunks are refused, and logs the failure with
// the system error only when noteWriteFailed returns true.
void Slice::failWrite(const std::string& failure) {
    writeFailed_.store(true);
    auto manager = manager_.lock();
    if (manager && manager->noteWriteFailed()) {
        writeLog(manager->context()->errorOutput, "%s, error %lu: %s.", failure.c_str(),
                 writeError_, systemErrorText(writeError_).c_str());
    }
}

// Moves the cached bytes to the file; only a RUNNING slice with a cache flushes. The count is
// zeroed before writing, so bytes that fail to reach the file leave the count: 4096 cached with
// 1000 written lowers the total by 3096.
bool Slice::flush() {
    if (state_.load() != SliceState::RUNNING) {
        return true;
    }
    PULIB::MutexLock lock(lock_);
    if (cache_ == nullptr) {
        return true;
    }
    const CountChange change(*this);
    const int64_t cached = bytesInCache_.exchange(0);
    if (cached == 0) {
        return true;
    }
    auto manager = manager_.lock();
    if (!manager) {
        return false;
    }
    const int64_t written = writeToFile(cache_, cached);
    if (written < cached) {
        failWrite(formatLogText("[downloader] Slice[%d] flush to disk failed: %lld/%lld", index_,
                                static_cast<long long>(written), static_cast<long long>(cached)));
        return false;
    }
    return true;
}

// Takes one chunk of an accepted answer under lock_. It clips the chunk to the room left in the
// range, refuses it whole if it would take the file past maxFileSize, then writes it straight to
// the file, copies it into the cache, or empties the cache first. A false return makes onWrite end
// the transfer.
bool Slice::write(const void* data, int64_t n) {
    if (data == nullptr || n <= 0) {
        return true;
    }
    PULIB::MutexLock lock(lock_);
    if (writeFailed_.load()) {
        // The file took no more of this transfer: nothing after the gap
        // may be written where the missing bytes belong.
        return false;
    }
    const CountChange change(*this);
    auto manager = manager_.lock();
    if (!manager) {
        return false;
    }
    DownloadContext* context = manager->context();
    if (!manager->targetFile()) {
        writeLog(context->errorOutput, "[downloader] no target file.");
        return false;
    }
    // Bytes past the range's end would overwrite the next slice or grow the
    // file: keep what fits and refuse the rest.
    int64_t accepted = n;
    const int64_t rangeLength = length();
    // Room counts the cache too: a range of 1000 with 900 counted and a 300-byte chunk keeps 100,
    // and the rest marks the overrun below.
    if (rangeLength >= 0) {
        const int64_t room = rangeLength - bytesOnDisk_.load() - bytesInCache_.load();
        accepted = std::max<int64_t>(0, std::min(n, room));
    }
    // Nor may a file of unknown size grow past the caller's bound.
    const int64_t bound = context->maxFileSize;
    if (bound > 0) {
        // Here the whole chunk is refused: maxFileSize 10000, begin_ 8000 and 1500 counted leave
        // 500, so a 600-byte chunk fails.
        const int64_t room = bound - begin_ - bytesOnDisk_.load() - bytesInCache_.load();
        if (room < accepted) {
            writeLog(context->errorOutput,
                     "[downloader] Slice[%d] would grow the file past %lld bytes; refused.", index_,
                     static_cast<long long>(bound));
            return false;
        }
    }
    const auto* bytes = static_cast<const unsigned char*>(data);

    bool taken = true;
    if (cache_ == nullptr) {
        const int64_t written = writeToFile(bytes, accepted);
        if (written < accepted) {
            failWrite(
                formatLogText("[downloader] no cache buffer->write new data failed: "
                              "need_write[%lld],written[%lld]",
                              static_cast<long long>(accepted), static_cast<long long>(written)));
            return false;
        }
    } else if (cacheCapacity_ - bytesInCache_.load() >= accepted) {
        std::memcpy(cache_ + bytesInCache_.load(), bytes, static_cast<size_t>(accepted));
        bytesInCache_.fetch_add(accepted);
    } else {
        const int64_t cached = bytesInCache_.load();
        const int64_t written = writeToFile(cache_, cached);
        // Zeroed before the check: bytes that did not reach the file leave the count.
        bytesInCache_.store(0);
        if (written < cached) {
            failWrite(
                formatLogText("[downloader] write new data failed: need_write[%lld],written[%lld]",
                              static_cast<long long>(cached), static_cast<long long>(written)));
            return false;
        }
        if (context->diskBusyPercent.load() > kDiskBusyPercentLimit) {
            // A saturated disk: give it a moment; a stop ends the pause.
            context->doneEvent.wait(kDiskBusyPauseMs);
        }
        // A chunk that fits starts the cache afresh; a larger one goes straight to the file.
        if (accepted <= cacheCapacity_) {
            std::memcpy(cache_, bytes, static_cast<size_t>(accepted));
            bytesInCache_.store(accepted);
        } else {
            const int64_t direct = writeToFile(bytes, accepted);
            if (direct < accepted) {
                failWrite(formatLogText(
                    "[downloader] Warning: only write a part of buffer to file: %lld/%lld",
                    static_cast<long long>(direct), static_cast<long long>(accepted)));
                taken = false;
            }
        }
    }
    // The bytes that fit were kept, but a too-long answer fails the transfer; endTransfer then
    // gives its bytes up.
    if (taken && accepted < n) {
        writeLog(context->errorOutput,
                 "[downloader] Slice[%d] got %lld bytes past its end; refused.", index_,
                 static_cast<long long>(n - accepted));
        overran_ = true;
        taken = false;
    }
    return taken;
}

// Bytes in the range: begin_ 1000 and end_ 1999 give 1000. An open slice runs to the file's end, 0
// when it starts past it, and -1 while the size is unknown.
int64_t Slice::length() const {
    if (end_ >= 0) {
        return end_ - begin_ + 1;
    }
    auto manager = manager_.lock();
    const int64_t size = manager ? manager->originFileSize() : -1;
    return size >= 0 ? std::max<int64_t>(0, size - begin_) : -1;
}

// Counted bytes include the cache, so a slice is complete before its last bytes are flushed; a
// slice of unknown length never is.
bool Slice::isCompleted() const {
    const int64_t rangeLength = length();
    return !failed_.load() && rangeLength >= 0 && rangeLength == downloadedSize();
}

// Read under lock_, so the pair is taken between the locked methods' changes, never in the middle
// of one.
int64_t Slice::downloadedSize() const {
    PULIB::MutexLock lock(lock_);
    return bytesOnDisk_.load() + bytesInCache_.load();
}

// The shared budget's rate, the same for every slice; 0 with the manager gone.
double Slice::maxSpeed() const {
    auto manager = manager_.lock();
    return manager ? static_cast<double>(manager->speedBudget().rate()) : 0.0;
}

// Only positive totals are kept; a 0 from libcurl, while the total is not known, leaves the last
// one.
void Slice::setTransferTotal(int64_t total) {
    if (total > 0) {
        transferTotal_.store(total);
    }
}

}  // namespace DOWNLOADER
