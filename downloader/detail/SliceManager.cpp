#include "downloader/detail/SliceManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "downloader/detail/AsciiText.h"
#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/FileUtil.h"
#include "downloader/detail/Log.h"
#include "downloader/detail/Slice.h"
#include "downloader/detail/TargetFile.h"
#include "pulib/NetUtil.h"

namespace DOWNLOADER {

namespace {

using nlohmann::json;

constexpr int64_t kDefaultSliceSize = 10485760;   // 10 MiB
constexpr float kSingleSliceLimit = 15728640.0f;  // 15 MiB
// What an index may take on disk: its strings (URLs, paths, hashes) within
// the first bound, and each slice of the plan within the second, numbers of
// 19 digits included.
constexpr int64_t kIndexTextBytes = 1024 * 1024;
constexpr int64_t kIndexBytesPerSlice = 96;

// One slice as the index stores it.
struct IndexSlice {
    int64_t begin = 0;
    int64_t capacity = 0;
    int64_t end = -1;
};

// The members of an index file.
struct IndexRecord {
    std::string contentMd5;
    int64_t fileSize = -1;
    std::string redirectUrl;
    std::vector<IndexSlice> slices;
    std::string tmpFilePath;
    int64_t updateTime = 0;
    std::string url;
    std::string validator;  // "" when the index has none (as an earlier version wrote it)
};

// The JSON library reads 1.5 as the integer 1; an index must hold integers.
int64_t readInteger(const json& object, const char* key) {
    const json& value = object.at(key);
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() &&
         value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))) {
        throw std::invalid_argument(std::string("\"") + key + "\" is not a 64-bit integer");
    }
    return value.get<int64_t>();
}

std::string readString(const json& object, const char* key) {
    return object.at(key).get<std::string>();
}

// The members of a parsed index. Throws the JSON library's exceptions for
// missing members and wrong types.
IndexRecord readIndex(const json& document) {
    IndexRecord record;
    record.contentMd5 = readString(document, "content_md5");
    record.fileSize = readInteger(document, "file_size");
    record.redirectUrl = readString(document, "redirect_url");
    const json& slices = document.at("slices");
    for (const json& slice : slices) {
        IndexSlice entry;
        entry.begin = readInteger(slice, "begin");
        entry.capacity = readInteger(slice, "capacity");
        entry.end = readInteger(slice, "end");
        record.slices.push_back(entry);
    }
    record.tmpFilePath = readString(document, "target_tmp_file_path");
    record.updateTime = readInteger(document, "update_time");
    record.url = readString(document, "url");
    if (document.contains("validator")) {
        record.validator = readString(document, "validator");
    }
    return record;
}

// "gzip" => "gzip"; " GZip , br" => "gzip,br"; "identity" => "".
std::string normalisedEncoding(const std::string& value) {
    std::string encoding;
    for (char c : asciiLower(value)) {
        if (c != ' ' && c != '\t') {
            encoding += c;
        }
    }
    return encoding == "identity" ? std::string() : encoding;
}

bool hasControlCharacter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// Whether the slices cover [0, size) once, in order, with no more written bytes
// than each holds; the last may be open-ended. why names the first fault.
bool slicesCoverFile(const std::vector<IndexSlice>& slices, int64_t size, std::string& why) {
    if (size <= 0 || slices.empty()) {
        why = "no slices for a file of known size";
        return false;
    }
    int64_t expectedBegin = 0;
    for (size_t i = 0; i < slices.size(); ++i) {
        const IndexSlice& slice = slices[i];
        const bool last = i + 1 == slices.size();
        if (slice.begin != expectedBegin) {
            why = "slice " + std::to_string(i) + " does not begin where the one before ends";
            return false;
        }
        if (slice.begin >= size) {
            why = "slice " + std::to_string(i) + " begins past the end of the file";
            return false;
        }
        int64_t end = slice.end;
        if (end == -1 && last) {
            end = size - 1;
        }
        if (end < slice.begin || end >= size || (last && end != size - 1)) {
            why = "slice " + std::to_string(i) + " has a bad end";
            return false;
        }
        if (slice.capacity < 0 || slice.capacity > end - slice.begin + 1) {
            why = "slice " + std::to_string(i) + " has a bad byte count";
            return false;
        }
        expectedBegin = end + 1;
    }
    return true;
}

// The index text with the slices in place of the empty array that it holds:
// {..."slices":[],...} => {..."slices":[{"begin":0,"capacity":5,"end":9},...],...}.
std::string withSliceArray(std::string document, const std::vector<std::shared_ptr<Slice>>& slices) {
    // Quotes inside a string are escaped, so this is the member itself.
    constexpr std::string_view kEmptyArray = "\"slices\":[]";
    const size_t at = document.find(kEmptyArray);
    if (at == std::string::npos) {
        throw std::logic_error("the index has no slice array");
    }
    std::string array = "[";
    array.reserve(slices.size() * 48 + 2);
    char entry[96];
    for (const auto& slice : slices) {
        const int length = std::snprintf(
            entry, sizeof(entry), "%s{\"begin\":%lld,\"capacity\":%lld,\"end\":%lld}",
            array.size() > 1 ? "," : "", static_cast<long long>(slice->begin()),
            static_cast<long long>(slice->capacity()), static_cast<long long>(slice->end()));
        array.append(entry, static_cast<size_t>(length));
    }
    array += ']';
    document.replace(at + kEmptyArray.size() - 2, 2, array);
    return document;
}

}  // namespace

SliceManager::SliceManager(DownloadContext* context, std::string url)
    : url_(std::move(url)), context_(context) {
    const std::string& target = context_->targetFilePath;
    if (!target.empty()) {
        indexPath_ = joinPath(parentPath(target), fileName(target) + ".efdindex");
    }
    speedBudget_.setRate(context_->maxDownloadSpeed.load());
}

SliceManager::~SliceManager() = default;

std::string SliceManager::tmpFilePath() const { return context_->targetFilePath + ".tmp"; }

std::string SliceManager::validatorOf(std::string_view etag, std::string_view lastModified) {
    const auto trimmed = [](std::string_view text) {
        const size_t first = text.find_first_not_of(" \t");
        const size_t last = text.find_last_not_of(" \t");
        return first == std::string_view::npos ? std::string_view()
                                               : text.substr(first, last - first + 1);
    };
    etag = trimmed(etag);
    const std::string_view chosen =
        !etag.empty() && etag.compare(0, 2, "W/") != 0 ? etag : trimmed(lastModified);
    return hasControlCharacter(chosen) ? std::string() : std::string(chosen);
}

bool SliceManager::isSameVersion(std::string_view etag, std::string_view lastModified) const {
    return validator_.empty() || validatorOf(etag, {}) == validator_ ||
           validatorOf({}, lastModified) == validator_;
}

void SliceManager::noteVersionChanged(const std::string& validator) {
    if (!versionChanged_) {
        writeLog(context_->errorOutput,
                 "[downloader] Validator has changed, tmp file expired: %s -> %s.",
                 validator_.c_str(), validator.c_str());
    }
    versionChanged_ = true;
}

void SliceManager::setValidator(const std::string& validator) {
    // It goes into request headers: a value that could end a header line
    // counts as none.
    validator_ = hasControlCharacter(validator) ? std::string() : validator;
}

void SliceManager::setContentEncoding(const std::string& encoding) {
    checksEncoding_ = true;
    contentEncoding_ = normalisedEncoding(encoding);
}

bool SliceManager::isSameEncoding(const std::string& encoding) const {
    return !checksEncoding_ || normalisedEncoding(encoding) == contentEncoding_;
}

Result SliceManager::loadIndexFile(int64_t size, const std::string& contentMd5) {
    slices_.clear();
    FILE* stream = openRegularFile(indexPath_, OpenMode::READ);
    if (stream == nullptr) {
        return OPEN_INDEX_FILE_FAILED;
    }
    // Judged by its length before a byte is read, and by its slice count
    // before a slice is built: a plan of this file never needs more.
    const int64_t fixedBytes = static_cast<int64_t>(kIndexHeaderLength) + kIndexTextBytes;
    const int64_t maxSlices = std::clamp<int64_t>(plannedSliceCount(size), 1, kMaxSliceCount);
    const int64_t maxBytes = fixedBytes + maxSlices * kIndexBytesPerSlice;
    const int64_t length = streamSize(stream);
    if (length < 0 || seekFile(stream, 0, SEEK_SET) != 0) {
        closeFile(stream);
        return OPEN_INDEX_FILE_FAILED;
    }
    if (length > maxBytes) {
        closeFile(stream);
        writeLog(context_->errorOutput,
                 "[downloader] Index file too large: %lld bytes, a plan of this file needs at "
                 "most %lld.",
                 static_cast<long long>(length), static_cast<long long>(maxBytes));
        return INVALID_INDEX_FORMAT;
    }
    std::string content(static_cast<size_t>(length), '\0');
    const size_t read = std::fread(content.data(), 1, content.size(), stream);
    closeFile(stream);
    content.resize(read);
    if (content.size() < kIndexHeaderLength ||
        content.compare(0, kIndexHeaderLength, kIndexHeader) != 0) {
        return INVALID_INDEX_FORMAT;
    }
    std::string text = content.substr(kIndexHeaderLength);
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }

    IndexRecord record;
    try {
        const json document = json::parse(text);
        const json& slices = document.at("slices");
        if (!slices.is_array()) {
            throw std::invalid_argument("\"slices\" is not an array");
        }
        if (static_cast<int64_t>(slices.size()) > maxSlices) {
            writeLog(context_->errorOutput,
                     "[downloader] Index has %lld slices, a plan of this file at most %lld.",
                     static_cast<long long>(slices.size()), static_cast<long long>(maxSlices));
            return INVALID_INDEX_FORMAT;
        }
        record = readIndex(document);
    } catch (const std::exception& e) {
        writeLog(context_->errorOutput, "[downloader] Load exist slice exception: %s.", e.what());
        return INVALID_INDEX_FORMAT;
    }

    if (context_->tmpFileExpiredTime >= 0 &&
        static_cast<int64_t>(std::time(nullptr)) - record.updateTime >
            context_->tmpFileExpiredTime) {
        return TMP_FILE_EXPIRED;
    }
    if (record.fileSize != size) {
        writeLog(context_->errorOutput,
                 "[downloader] File size has changed, tmp file expired: %lld -> %lld.",
                 static_cast<long long>(record.fileSize), static_cast<long long>(size));
        return TMP_FILE_EXPIRED;
    }
    if (context_->contentMd5Enabled && asciiLower(record.contentMd5) != asciiLower(contentMd5)) {
        writeLog(context_->errorOutput,
                 "[downloader] Content md5 has changed, tmp file expired: %s -> %s.",
                 record.contentMd5.c_str(), contentMd5.c_str());
        return TMP_FILE_EXPIRED;
    }
    // The same size is not the same file: its bytes on disk belong to the
    // version the index names. An index without a validator names none, so
    // it holds bytes of an unknown version once the server names one.
    if (record.validator != validator_) {
        writeLog(context_->errorOutput,
                 "[downloader] Validator has changed, tmp file expired: %s -> %s.",
                 record.validator.c_str(), validator_.c_str());
        return TMP_FILE_EXPIRED;
    }
    // The index must not make this download open or overwrite any other file
    // (nor, below, write outside the file or twice to one byte).
    if (record.tmpFilePath != tmpFilePath()) {
        writeLog(context_->errorOutput, "[downloader] Index names another temporary file: %s.",
                 record.tmpFilePath.c_str());
        return INVALID_INDEX_FORMAT;
    }
    if (!fileExists(record.tmpFilePath)) {
        return TMP_FILE_CANNOT_RW;
    }
    auto file = std::make_shared<TargetFile>(record.tmpFilePath);
    if (!file->open()) {
        return OPEN_TMP_FILE_FAILED;
    }
    if (file->size() != size) {
        return TMP_FILE_SIZE_ERROR;
    }
    std::string why;
    if (!slicesCoverFile(record.slices, size, why)) {
        writeLog(context_->errorOutput, "[downloader] Index slices are invalid: %s.", why.c_str());
        return INVALID_INDEX_FORMAT;
    }
    if (context_->redirectedUrlCheckEnabled &&
        PULIB::UrlWithoutUserInfo(record.redirectUrl) != PULIB::UrlWithoutUserInfo(url_)) {
        return REDIRECT_URL_DIFFERENT;
    }
    if (context_->url.empty()) {
        context_->url = record.url;
    }
    auto self = shared_from_this();
    int number = 1;
    for (const IndexSlice& entry : record.slices) {
        slices_.push_back(
            std::make_shared<Slice>(number++, entry.begin, entry.end, entry.capacity, self));
    }
    startSchedule();
    targetFile_ = file;
    contentMd5_ = contentMd5;
    originFileSize_ = size;
    writeLog(context_->verboseOutput, "[downloader] Load exist slice success.");
    sliceTableText();
    return SUCCESSED;
}

Result SliceManager::createTmpFile(bool acceptRanges) {
    slices_.clear();
    startSchedule();
    const int64_t sliceCount =
        originFileSize_ < 0 || !acceptRanges ? 1 : plannedSliceCount(originFileSize_);
    if (sliceCount > kMaxSliceCount) {
        writeLog(context_->errorOutput,
                 "[downloader] A plan of %lld slices is more than the %lld allowed; larger "
                 "slices are needed for %lld bytes.",
                 static_cast<long long>(sliceCount), static_cast<long long>(kMaxSliceCount),
                 static_cast<long long>(originFileSize_));
        return INVALID_SLICE_POLICY;
    }
    const int64_t bound = context_->maxFileSize;
    if (bound > 0 && originFileSize_ > bound) {
        writeLog(context_->errorOutput,
                 "[downloader] the file has %lld bytes, more than the %lld allowed.",
                 static_cast<long long>(originFileSize_), static_cast<long long>(bound));
        return CREATE_TARGET_FILE_FAILED;
    }
    targetFile_ = std::make_shared<TargetFile>(tmpFilePath());
    // A fresh plan owes nothing to what stands at the path, and must not
    // write through a link planted there: that entry goes (only the entry).
    static_cast<void>(removeFile(tmpFilePath()));
    clearSystemError();
    if (!targetFile_->create(originFileSize_)) {
        writeLog(context_->errorOutput,
                 "[downloader] create temp file failed,code=%d, path=%s, origin_file_size_=%lld",
                 static_cast<int>(systemError()), targetFile_->path().c_str(),
                 static_cast<long long>(originFileSize_));
        return CREATE_TARGET_FILE_FAILED;
    }
    planSlices(acceptRanges);
    startSchedule();
    sliceTableText();
    return SUCCESSED;
}

int64_t SliceManager::sliceSizeFor(int64_t size) const {
    const int64_t value = context_->slicePolicyValue;
    switch (context_->slicePolicy) {
        case SLICE_POLICY_SIZE:
            return value;
        case SLICE_POLICY_COUNT:
            return value > 0 ? size / value : 0;
        case SLICE_POLICY_AUTO:
            return static_cast<float>(size) <= kSingleSliceLimit ? size : kDefaultSliceSize;
        default:
            return 0;
    }
}

int64_t SliceManager::plannedSliceCount(int64_t size) const {
    if (size < 0) {
        return 1;
    }
    const int64_t sliceSize = sliceSizeFor(size);
    if (sliceSize <= 0) {
        return 0;
    }
    // As planSlices cuts: whole slices, the last one taking the rest; a count
    // policy stops at its count plus one.
    int64_t count = size / sliceSize + (size % sliceSize != 0 ? 1 : 0);
    if (context_->slicePolicy == SLICE_POLICY_COUNT && context_->slicePolicyValue < count) {
        count = context_->slicePolicyValue + 1;
    }
    return count;
}

void SliceManager::planSlices(bool acceptRanges) {
    auto self = shared_from_this();
    const int64_t size = originFileSize_;
    if (size < 0 || !acceptRanges) {
        slices_.push_back(std::make_shared<Slice>(0, 0, -1, 0, self));
        return;
    }
    const SlicePolicy policy = context_->slicePolicy;
    const int64_t value = context_->slicePolicyValue;
    const int64_t sliceSize = sliceSizeFor(size);
    if (sliceSize <= 0) {
        return;
    }
    int64_t begin = 0;
    for (int64_t i = 0;; ++i) {
        int64_t end = std::min(begin + sliceSize - 1, size - 1);
        const bool last = end == size - 1 || (policy == SLICE_POLICY_COUNT && i == value);
        if (last) {
            end = -1;
        }
        slices_.push_back(std::make_shared<Slice>(static_cast<int>(i), begin, end, 0, self));
        if (last) {
            break;
        }
        begin = end + 1;
    }
}

void SliceManager::planWholeFile(CURLM* group) {
    std::vector<std::shared_ptr<Slice>> whole{
        std::make_shared<Slice>(0, 0, -1, 0, shared_from_this())};
    for (const auto& slice : slices_) {
        slice->detach(group);
    }
    {
        std::lock_guard<std::mutex> lock(slicesMutex_);
        slices_.swap(whole);
        startSchedule();
    }
    rangeIgnored_ = false;
    writeLog(context_->errorOutput,
             "[downloader] The server ignores ranges: the whole file comes as one slice.");
    sliceTableText();
    if (!writeIndexFile()) {
        writeLog(context_->errorOutput, "[downloader] Flush index file failed.");
    }
}

void SliceManager::startSchedule() {
    nextIdle_ = 0;
    taken_.clear();
    releaseFrom_ = 0;
    int64_t bytes = 0;
    for (const auto& slice : slices_) {
        bytes += slice->downloadedSize();
    }
    downloadedBytes_.store(bytes);
    resumedBytes_.store(bytes);
}

std::shared_ptr<Slice> SliceManager::nextIdleSlice(bool finishCompleted, CURLM* group) {
    if (finishCompleted && group != nullptr) {
        finishEndedSlices(group);
    }
    // A slice never becomes idle again, so the cursor only moves on.
    while (nextIdle_ < slices_.size()) {
        const std::shared_ptr<Slice>& slice = slices_[nextIdle_++];
        if (slice->state() == SliceState::IDLE && !slice->isCompleted()) {
            slice->setPicked();
            std::lock_guard<std::mutex> lock(slicesMutex_);
            taken_.push_back(slice);
            return slice;
        }
    }
    return nullptr;
}

void SliceManager::finishEndedSlices(CURLM* group) {
    std::vector<std::shared_ptr<Slice>> ended;
    {
        std::lock_guard<std::mutex> lock(slicesMutex_);
        const auto hasEnded = [](const std::shared_ptr<Slice>& slice) {
            const SliceState state = slice->state();
            return state == SliceState::START_FAILED ||
                   (state == SliceState::RUNNING && !slice->isTransferring());
        };
        const auto stays = std::stable_partition(
            taken_.begin(), taken_.end(), [&](const auto& slice) { return !hasEnded(slice); });
        ended.assign(stays, taken_.end());
        taken_.erase(stays, taken_.end());
    }
    for (const auto& slice : ended) {
        // Its bytes stay counted and kept: written now rather than at the end.
        slice->finish(group);
    }
}

std::shared_ptr<Slice> SliceManager::runningSlice() const {
    std::lock_guard<std::mutex> lock(slicesMutex_);
    for (const auto& slice : taken_) {
        if (slice->state() == SliceState::RUNNING) {
            return slice;
        }
    }
    return nullptr;
}

int SliceManager::unfinishedCount() const {
    return static_cast<int>(std::count_if(slices_.begin(), slices_.end(), [](const auto& slice) {
        return !slice->isCompleted() && slice->state() == SliceState::IDLE;
    }));
}

Result SliceManager::flushRunningSlices() {
    writeLog(context_->verboseOutput, "[downloader] Start flushing cache to disk.");
    Result result = SUCCESSED;
    for (const auto& slice : slices_) {
        if (slice->state() == SliceState::RUNNING && !slice->flush()) {
            result = FLUSH_TMP_FILE_FAILED;
        }
    }
    return result;
}

void SliceManager::saveProgress() {
    // A cache that could not be written is logged and not counted as written,
    // so the index stays true.
    static_cast<void>(flushRunningSlices());
    if (!writeIndexFile()) {
        writeLog(context_->errorOutput, "[downloader] Flush index file failed.");
    }
}

Result SliceManager::finish(bool verifyFile, bool endedCleanly) {
    if (versionChanged_) {
        // The server's file is another than the plan's: nothing of the plan
        // can be finished or resumed.
        discard();
        return SLICE_DOWNLOAD_FAILED;
    }
    Result result = flushRunningSlices();
    const bool writesLost = std::any_of(slices_.begin(), slices_.end(),
                                        [](const auto& slice) { return slice->hasWriteFailed(); });
    if (result == SUCCESSED && writesLost && !isWhole()) {
        // Missing because the file did not take them: the disk's fault, which
        // another transfer would meet again. Logged where the write failed.
        result = FLUSH_TMP_FILE_FAILED;
    }
    // The index tells the next start what reached the file. Every way out of
    // here that keeps the temporary file writes it, and so does a hash of the
    // whole file (long on a large one), which a stop may cut; a file that goes
    // to its name at once needs none, since its index is deleted with the move.
    bool indexWritten = false;
    const auto keepIndex = [this, &indexWritten] {
        if (!indexWritten && !writeIndexFile()) {
            writeLog(context_->errorOutput, "[downloader] Flush index file failed.");
        }
        indexWritten = true;
    };
    if (result != SUCCESSED || (verifyFile && checksContent())) {
        keepIndex();
    }
    if (result != SUCCESSED) {
        if (targetFile_) {
            targetFile_->close();
        }
        return result;
    }
    if (verifyFile) {
        result = verify(true, false);
        if (result == UNSURE_DOWNLOAD_COMPLETED && !endedCleanly) {
            // Without a size or a hash only a clean end says the file is whole.
            result = SLICE_DOWNLOAD_FAILED;
        }
        if (result == HASH_VERIFY_NOT_PASS) {
            // Every byte arrived and the file is still wrong: resuming it could
            // never pass, so the next start begins afresh.
            discard();
        } else if (result != SUCCESSED && result != UNSURE_DOWNLOAD_COMPLETED) {
            keepIndex();
        }
        if (result != SUCCESSED && result != UNSURE_DOWNLOAD_COMPLETED) {
            if (targetFile_) {
                targetFile_->close();
            }
            return result;
        }
    }
    if (!targetFile_) {
        keepIndex();
        return RENAME_TMP_FILE_FAILED;
    }
    if (!targetFile_->isAtPath()) {
        // Another writer removed or replaced the temporary file: this plan's
        // bytes went with it, and what stands there now is not this
        // download's to move, nor to resume.
        writeLog(context_->errorOutput,
                 "[downloader] The temporary file is no longer this download's: %s.",
                 targetFile_->path().c_str());
        targetFile_->close();
        static_cast<void>(removeFileIfPresent(indexPath_));
        indexNameDurable_ = false;
        return RENAME_TMP_FILE_FAILED;
    }
    targetFile_->close();
    clearSystemError();
    if (!targetFile_->moveTo(context_->targetFilePath)) {
        writeLog(context_->errorOutput, "[downloader] Rename file failed, GLE: %u, %s => %s.",
                 static_cast<unsigned>(systemError()), targetFile_->path().c_str(),
                 context_->targetFilePath.c_str());
        keepIndex();
        return RENAME_TMP_FILE_FAILED;
    }
    // A plan that never saved its progress has no index: nothing to remove.
    if (!removeFileIfPresent(indexPath_)) {
        writeLog(context_->errorOutput, "[downloader] Remove index file failed.");
    }
    indexNameDurable_ = false;
    return SUCCESSED;
}

bool SliceManager::isWhole() const {
    return originFileSize_ >= 0 && !slices_.empty() &&
           std::all_of(slices_.begin(), slices_.end(),
                       [](const auto& slice) { return slice->isCompleted(); });
}

Result SliceManager::verify(bool checkHash, bool quiet) {
    const bool sizeKnown = originFileSize_ >= 0;
    const Result untested = sizeKnown ? SUCCESSED : UNSURE_DOWNLOAD_COMPLETED;
    if (sizeKnown) {
        if (!isWhole()) {
            if (!quiet) {
                writeLog(context_->errorOutput,
                         "[downloader] Slice total size error.origin_file_size=%lld,"
                         "totalDownloaded=%lld.",
                         static_cast<long long>(originFileSize_),
                         static_cast<long long>(downloadedSize()));
            }
            return SLICE_DOWNLOAD_FAILED;
        }
    }
    if (!checkHash) {
        writeLog(context_->verboseOutput, "[downloader] Do not need check hash.");
        return untested;
    }
    if (!context_->hashValue.empty()) {
        if (!hashApplies() || !targetFile_) {
            return untested;
        }
        writeLog(context_->verboseOutput, "[downloader] Start calculate temp file hash.");
        std::string hash;
        if (targetFile_->calculateHash(context_, hash) != SUCCESSED) {
            writeLog(context_->errorOutput, "[downloader] Calculate temp file hash failed.");
            return CALCULATE_HASH_FAILED;
        }
        hash = asciiLower(hash);
        writeLog(context_->verboseOutput, "[downloader] Temp file hash: %s", hash.c_str());
        if (hash != asciiLower(context_->hashValue)) {
            writeLog(context_->errorOutput,
                     "[downloader] hash verify not pass. temp file hash: %s, dst file hash: %s",
                     hash.c_str(), context_->hashValue.c_str());
            return HASH_VERIFY_NOT_PASS;
        }
        return SUCCESSED;
    }
    if (!contentMd5_.empty() && context_->contentMd5Enabled && targetFile_) {
        writeLog(context_->verboseOutput, "[downloader] Start calculate temp file md5.");
        std::string md5;
        if (targetFile_->calculateMd5(context_, md5) != SUCCESSED) {
            writeLog(context_->errorOutput, "[downloader] Calculate temp file md5 failed.");
            return CALCULATE_HASH_FAILED;
        }
        writeLog(context_->verboseOutput, "[downloader] Temp file md5: %s.", md5.c_str());
        return md5 == asciiLower(contentMd5_) ? SUCCESSED : HASH_VERIFY_NOT_PASS;
    }
    return untested;
}

bool SliceManager::hashApplies() const {
    return context_->hashVerifyPolicy == HASH_VERIFY_ALWAYS ||
           (context_->hashVerifyPolicy == HASH_VERIFY_IF_SIZE_UNKNOWN && originFileSize_ < 0);
}

bool SliceManager::checksContent() const {
    if (!targetFile_) {
        return false;
    }
    if (!context_->hashValue.empty()) {
        return hashApplies();
    }
    return !contentMd5_.empty() && context_->contentMd5Enabled;
}

bool SliceManager::writeIndexFile() {
    if (indexPath_.empty()) {
        return false;
    }
    std::string text(kIndexHeader, kIndexHeaderLength);
    try {
        // Filled in as text below: as a document, a large plan would take
        // many times its text in memory, and in time.
        const json slices = json::array();
        json document = {
            {"content_md5", contentMd5_},
            {"file_size", originFileSize_},
            // No user information: it may hold a password. The transfers
            // take the caller's URL, not these.
            {"redirect_url", PULIB::UrlWithoutUserInfo(url_)},
            {"slices", slices},
            {"target_tmp_file_path", targetFile_ ? targetFile_->path() : tmpFilePath()},
            {"update_time", static_cast<int64_t>(std::time(nullptr))},
            {"url", PULIB::UrlWithoutUserInfo(context_->url)},
        };
        if (!validator_.empty()) {
            document["validator"] = validator_;
        }
        // Non-ASCII text stays UTF-8; text that is not UTF-8 throws.
        text += withSliceArray(document.dump(-1, ' ', false, json::error_handler_t::strict),
                               slices_);
    } catch (const std::exception& e) {
        writeLog(context_->errorOutput, "[downloader] Index file not written: %s.", e.what());
        return false;
    }
    // Created new, so that nothing planted at the part path is written
    // through.
    const std::string partPath = indexPath_ + ".tmp";
    static_cast<void>(removeFile(partPath));
    FILE* stream = openRegularFile(partPath, OpenMode::NEW_EXCLUSIVE);
    if (stream == nullptr) {
        return false;
    }
    const auto length = static_cast<int64_t>(text.size());
    const bool written = writeStream(stream, text.data(), length) == length && flushToDisk(stream);
    closeFile(stream);
    // The first write waits until the folder holds the index's name; later
    // ones replace the file under that name, and a crash of the machine then
    // leaves the previous index or this one, both true.
    const bool moved = written && (indexNameDurable_ ? replaceFile(partPath, indexPath_)
                                                     : renameFile(partPath, indexPath_));
    if (!moved) {
        static_cast<void>(removeFile(partPath));
        return false;
    }
    indexNameDurable_ = true;
    return true;
}

void SliceManager::discard() {
    if (targetFile_) {
        targetFile_->close();
    }
    // A file that cannot be removed is replaced by the next start's plan.
    static_cast<void>(removeFile(indexPath_));
    indexNameDurable_ = false;
    static_cast<void>(removeFile(tmpFilePath()));
}

int64_t SliceManager::totalSize() const {
    if (originFileSize_ > 0) {
        return originFileSize_;
    }
    // Without a size the plan is one slice.
    std::lock_guard<std::mutex> lock(slicesMutex_);
    int64_t total = 0;
    for (const auto& slice : slices_) {
        total += slice->transferTotal();
    }
    return total;
}

int64_t SliceManager::currentSpeed() const {
    // An ended transfer keeps its last sample; only the running ones count.
    std::lock_guard<std::mutex> lock(slicesMutex_);
    int64_t total = 0;
    for (const auto& slice : taken_) {
        if (slice->isTransferring()) {
            total += static_cast<int64_t>(slice->speed());
        }
    }
    return total;
}

int SliceManager::transferCount() const {
    std::lock_guard<std::mutex> lock(slicesMutex_);
    return static_cast<int>(std::count_if(taken_.begin(), taken_.end(), [](const auto& slice) {
        return slice->isTransferring();
    }));
}

std::chrono::steady_clock::duration SliceManager::releaseDueTransfers() {
    // Only the task's thread changes the list, so it reads it without the
    // lock. The round begins after the slice released last, so that one
    // transfer cannot take every turn of the budget while the others wait.
    auto next = std::chrono::steady_clock::duration::max();
    const size_t count = taken_.size();
    size_t releasedLast = count;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = (releaseFrom_ + i) % count;
        Slice& slice = *taken_[at];
        const bool wasHeld = slice.isHeld();
        next = std::min(next, slice.releaseIfDue(speedBudget_));
        if (wasHeld && !slice.isHeld()) {
            releasedLast = at;
        }
    }
    if (releasedLast < count) {
        releaseFrom_ = (releasedLast + 1) % count;
    }
    return next;
}

void SliceManager::detachAll(CURLM* group) {
    for (const auto& slice : slices_) {
        slice->detach(group);
    }
}

void SliceManager::resetSpeed() {
    std::lock_guard<std::mutex> lock(slicesMutex_);
    for (const auto& slice : taken_) {
        slice->resetSpeed();
    }
}

void SliceManager::setMaxSpeed() { speedBudget_.setRate(context_->maxDownloadSpeed.load()); }

void SliceManager::sliceTableText() const {
    std::string table;
    for (size_t row = 0; row < slices_.size(); ++row) {
        const Slice& slice = *slices_[row];
        table += "<" + std::to_string(row) + "> [" + std::to_string(slice.begin()) + "~" +
                 std::to_string(slice.end());
        if (slice.end() < 0) {
            table += "] (*), Disk: ";
        } else {
            table += "] (" + std::to_string(slice.end() - slice.begin()) + "), Disk: ";
        }
        table += std::to_string(slice.capacity()) +
                 ", Buffer: " + std::to_string(slice.cachedSize()) + "\r\n";
    }
    writeLog(context_->verboseOutput, "%s", table.c_str());
}

}  // namespace DOWNLOADER
