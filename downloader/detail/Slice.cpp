#include "downloader/detail/Slice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/Log.h"
#include "downloader/detail/SliceManager.h"
#include "downloader/detail/TargetFile.h"

namespace DOWNLOADER {

namespace {
constexpr double kDiskBusyPercentLimit = 95.0;
constexpr int kDiskBusyPauseMs = 5;
}  // namespace

Slice::Slice(int index, int64_t begin, int64_t end, int64_t bytesOnDisk,
             std::shared_ptr<SliceManager> manager)
    : index_(index),
      begin_(begin),
      end_(end),
      bytesOnDisk_(bytesOnDisk),
      bytesAtStart_(bytesOnDisk),
      manager_(manager) {}

Slice::~Slice() {
    if (easy_ != nullptr) {
        curl_easy_reset(easy_);
        curl_easy_cleanup(easy_);
    }
    curl_slist_free_all(headers_);
    freeCache();
}

void Slice::beginTransfer(int64_t cacheSize) {
    state_.store(SliceState::RUNNING);
    std::lock_guard<std::mutex> lock(lock_);
    std::free(cache_);
    cache_ = nullptr;
    cacheCapacity_ = 0;
    bytesInCache_.store(0);
    if (cacheSize > 0) {
        cache_ = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(cacheSize)));
        cacheCapacity_ = cache_ != nullptr ? cacheSize : 0;
    }
}

void Slice::releaseTransfer(CURLM* group) {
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

void Slice::finish(CURLM* group) {
    releaseTransfer(group);
    flush();
    freeCache();
}

void Slice::freeCache() {
    std::lock_guard<std::mutex> lock(lock_);
    std::free(cache_);
    cache_ = nullptr;
    cacheCapacity_ = 0;
    bytesInCache_.store(0);
}

int64_t Slice::writeToFile(const void* data, int64_t n) {
    auto manager = manager_.lock();
    std::shared_ptr<TargetFile> file = manager ? manager->targetFile() : nullptr;
    if (!file) {
        return 0;
    }
    const int64_t written = file->writeAt(begin_ + bytesOnDisk_.load(), data, n);
    bytesOnDisk_.fetch_add(written);
    return written;
}

bool Slice::flush() {
    if (state_.load() != SliceState::RUNNING) {
        return true;
    }
    std::lock_guard<std::mutex> lock(lock_);
    if (cache_ == nullptr) {
        return true;
    }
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
        writeLog(manager->context()->errorOutput,
                 "[downloader] Slice[%d] flush to disk failed: %lld/%lld", index_,
                 static_cast<long long>(written), static_cast<long long>(cached));
        return false;
    }
    return true;
}

bool Slice::write(const void* data, int64_t n) {
    if (data == nullptr || n <= 0) {
        return true;
    }
    std::lock_guard<std::mutex> lock(lock_);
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
    if (rangeLength >= 0) {
        const int64_t room = rangeLength - bytesOnDisk_.load() - bytesInCache_.load();
        accepted = std::max<int64_t>(0, std::min(n, room));
    }
    const auto* bytes = static_cast<const unsigned char*>(data);

    bool taken = true;
    if (cache_ == nullptr) {
        const int64_t written = writeToFile(bytes, accepted);
        if (written < accepted) {
            writeLog(context->errorOutput,
                     "[downloader] no cache buffer->write new data failed: "
                     "need_write[%lld],written[%lld]",
                     static_cast<long long>(accepted), static_cast<long long>(written));
            return false;
        }
    } else if (cacheCapacity_ - bytesInCache_.load() >= accepted) {
        std::memcpy(cache_ + bytesInCache_.load(), bytes, static_cast<size_t>(accepted));
        bytesInCache_.fetch_add(accepted);
    } else {
        const int64_t cached = bytesInCache_.load();
        const int64_t written = writeToFile(cache_, cached);
        bytesInCache_.store(0);
        if (written < cached) {
            writeLog(context->errorOutput,
                     "[downloader] write new data failed: need_write[%lld],written[%lld]",
                     static_cast<long long>(cached), static_cast<long long>(written));
            return false;
        }
        if (context->diskBusyPercent.load() > kDiskBusyPercentLimit) {
            // A saturated disk: give it a moment; a stop ends the pause.
            context->doneEvent.wait(kDiskBusyPauseMs);
        }
        if (accepted <= cacheCapacity_) {
            std::memcpy(cache_, bytes, static_cast<size_t>(accepted));
            bytesInCache_.store(accepted);
        } else {
            const int64_t direct = writeToFile(bytes, accepted);
            if (direct < accepted) {
                writeLog(context->errorOutput,
                         "[downloader] Warning: only write a part of buffer to file: %lld/%lld.",
                         static_cast<long long>(direct), static_cast<long long>(accepted));
                taken = false;
            }
        }
    }
    if (taken && accepted < n) {
        writeLog(context->errorOutput,
                 "[downloader] Slice[%d] got %lld bytes past its end; refused.", index_,
                 static_cast<long long>(n - accepted));
        taken = false;
    }
    return taken;
}

int64_t Slice::length() const {
    if (end_ >= 0) {
        return end_ - begin_ + 1;
    }
    auto manager = manager_.lock();
    const int64_t size = manager ? manager->originFileSize() : -1;
    return size >= 0 ? std::max<int64_t>(0, size - begin_) : -1;
}

bool Slice::isCompleted() const {
    const int64_t rangeLength = length();
    return rangeLength >= 0 && rangeLength == downloadedSize();
}

int64_t Slice::downloadedSize() const {
    std::lock_guard<std::mutex> lock(lock_);
    return bytesOnDisk_.load() + bytesInCache_.load();
}

bool Slice::setMaxSpeed(int64_t bytesPerSecond) {
    const double limit = bytesPerSecond < 0 ? 0.0 : static_cast<double>(bytesPerSecond);
    return limit_.exchange(limit) != limit;
}

void Slice::setTransferTotal(int64_t total) {
    if (total > 0) {
        transferTotal_.store(total);
    }
}

}  // namespace DOWNLOADER
