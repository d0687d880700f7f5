/*
 * Implements the temporary download file as one read-write stream guarded by a single mutex. It
 * keeps a cached stream position so that back-to-back writes at adjacent offsets skip the seek.
 * Any step that may have moved the stream sets position_ to -1: hashing, a failed seek or write,
 * or size() failing to seek back. That forces the next writeAt to seek. The file identity recorded
 * at open lets moveTo refuse to rename whatever now stands at the path if it is not that file.
 * Writes need create or open first; close or moveTo ends the stream.
 */
#include "downloader/detail/TargetFile.h"

#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/FileHash.h"
#include "downloader/detail/FileUtil.h"

namespace DOWNLOADER {

TargetFile::TargetFile(std::string path) : path_(std::move(path)) {}

TargetFile::~TargetFile() { close(); }

bool TargetFile::openStream() {
    stream_ = openRegularFile(path_, OpenMode::READ_WRITE);
    position_ = 0;
    // The identity is read again on every open, so isAtPath compares against the file this stream
    // opened. If it cannot be read, isAtPath is false and moveTo refuses.
    identityKnown_ = stream_ != nullptr && identityOf(stream_, identity_);
    return stream_ != nullptr;
}

bool TargetFile::create(int64_t size) {
    PULIB::MutexLock lock(lock_);
    if (stream_ != nullptr) {
        return false;
    }
    // A negative size is clamped to 0 before creating.
    if (!createFile(path_, size < 0 ? 0 : size)) {
        return false;
    }
    return openStream();
}

bool TargetFile::open() {
    PULIB::MutexLock lock(lock_);
    if (stream_ != nullptr) {
        return false;
    }
    return openStream();
}

void TargetFile::closeStream() {
    if (stream_ != nullptr) {
        std::fflush(stream_);
        closeFile(stream_);
        stream_ = nullptr;
    }
}

void TargetFile::close() {
    PULIB::MutexLock lock(lock_);
    closeStream();
}

bool TargetFile::isOpen() const {
    PULIB::MutexLock lock(lock_);
    return stream_ != nullptr;
}

int64_t TargetFile::size() const {
    PULIB::MutexLock lock(lock_);
    if (stream_ == nullptr) {
        return fileSize(path_);
    }
    // Measuring the stream may move it, so it is put back at the cached position. With the
    // position unknown (-1) no seek is tried and it stays unknown.
    const int64_t size = streamSize(stream_);
    if (position_ < 0 || seekFile(stream_, position_, SEEK_SET) != 0) {
        // The stream stands at the end now; the next write seeks first.
        position_ = -1;
    }
    return size;
}

std::string TargetFile::path() const {
    PULIB::MutexLock lock(lock_);
    return path_;
}

bool TargetFile::isAtPathLocked() const {
    FileIdentity atPath;
    return identityKnown_ && identityOf(path_, atPath) && atPath == identity_;
}

bool TargetFile::isAtPath() const {
    PULIB::MutexLock lock(lock_);
    return isAtPathLocked();
}

bool TargetFile::moveTo(const std::string& newPath) {
    PULIB::MutexLock lock(lock_);
    // Whatever stands at the path now is not this file's to move.
    if (!isAtPathLocked()) {
        return false;
    }
    // The stream is flushed and closed before the rename, so every written byte is in the file
    // that moves.
    closeStream();
    return renameFile(path_, newPath);
}

int64_t TargetFile::writeAt(int64_t offset, const void* data, int64_t n) {
    PULIB::MutexLock lock(lock_);
    if (stream_ == nullptr || data == nullptr || n <= 0 || offset < 0) {
        return 0;
    }
    // Example: writing 100 bytes at 0 leaves position_ at 100, so a following write at offset 100
    // needs no seek.
    if (offset != position_) {
        if (seekFile(stream_, offset, SEEK_SET) != 0) {
            position_ = -1;
            return 0;
        }
        position_ = offset;
    }
    const int64_t written = writeStream(stream_, data, n);
    if (written <= 0) {
        // Whatever part of a failed write reached the file is unknown.
        position_ = -1;
        return 0;
    }
    position_ += written;
    return written;
}

Result TargetFile::calculateHash(DownloadContext* context, std::string& text) {
    PULIB::MutexLock lock(lock_);
    // A null context falls back to MD5.
    const HashType type = context != nullptr ? context->hashType : HASH_TYPE_MD5;
    // Hashing moves the stream; the next write seeks again.
    position_ = -1;
    const bool open = stream_ != nullptr;
    switch (type) {
        case HASH_TYPE_MD5:
            return open ? md5OfStream(stream_, context, text) : md5OfFile(path_, context, text);
        case HASH_TYPE_CRC32:
            return open ? crc32OfStream(stream_, context, text) : crc32OfFile(path_, context, text);
        case HASH_TYPE_SHA1:
            return open ? sha1OfStream(stream_, context, text) : sha1OfFile(path_, context, text);
        case HASH_TYPE_SHA256:
            return open ? sha256OfStream(stream_, context, text)
                        : sha256OfFile(path_, context, text);
        case HASH_TYPE_XXH3_128:
            return open ? xxh3OfStream(stream_, context, text) : xxh3OfFile(path_, context, text);
    }
    // Reached only for a hashType value outside the listed cases.
    return CALCULATE_HASH_FAILED;
}

Result TargetFile::calculateMd5(DownloadContext* context, std::string& text) {
    PULIB::MutexLock lock(lock_);
    // As in calculateHash, hashing moves the stream, so the cached position is dropped.
    position_ = -1;
    return stream_ != nullptr ? md5OfStream(stream_, context, text)
                              : md5OfFile(path_, context, text);
}

}  // namespace DOWNLOADER
