#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "downloader/DownloaderTypes.h"
#include "downloader/detail/FileUtil.h"
#include "pulib/Mutex.h"
#include "pulib/ThreadAnnotations.h"

namespace DOWNLOADER {

struct DownloadContext;

// The temporary file that a download writes into: created at its final length,
// written at offsets, measured, hashed and finally moved onto the target.
//
// Every operation takes the object's lock, so the task's writes, the progress
// task's size reads and the hashes never interleave on the stream. Not
// copyable.
class TargetFile {
public:
    explicit TargetFile(std::string path);
    virtual ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // Creates the file at size bytes (negative: 0; missing folders are made, an
    // existing file keeps its bytes up to that length) and opens it for
    // reading and writing. False when already open or on failure, and when a
    // link or anything but a regular file stands at the path.
    [[nodiscard]] bool create(int64_t size);
    // Opens the existing regular file for reading and writing, never through
    // a link; false when already open or on failure.
    [[nodiscard]] bool open();
    // Flushes and closes the stream when open.
    void close();
    bool isOpen() const;
    // The file's length (-1 when it cannot be measured); an open stream keeps
    // its position.
    int64_t size() const;
    std::string path() const;
    // Whether the entry at the path is still the file that this object opened
    // (same volume and file number): false once the file was removed or
    // another put in its place, and when it was never opened.
    [[nodiscard]] bool isAtPath() const;
    // Closes the stream and moves the file onto newPath, replacing it; the
    // object keeps its old path. False, with nothing moved, when the entry at
    // the path is not the file that this object opened (isAtPath).
    [[nodiscard]] bool moveTo(const std::string& newPath);
    // Writes n bytes at offset and hands them to the operating system. Returns
    // the bytes that reached the file: 0 when closed, for null data, n <= 0,
    // a negative offset or a failed seek, and nothing is counted when the
    // flush fails (the next write then seeks again).
    [[nodiscard]] int64_t writeAt(int64_t offset, const void* data, int64_t n);
    // The hash of the context's hashType, through the open stream or else by
    // path. An unknown type gives CALCULATE_HASH_FAILED. Leaves an open stream
    // at the end of the file.
    [[nodiscard]] Result calculateHash(DownloadContext* context, std::string& text);
    [[nodiscard]] Result calculateMd5(DownloadContext* context, std::string& text);

private:
    [[nodiscard]] bool openStream() REQUIRES(lock_);
    void closeStream() REQUIRES(lock_);
    [[nodiscard]] bool isAtPathLocked() const REQUIRES(lock_);

    mutable PULIB::Mutex lock_;
    mutable int64_t position_ GUARDED_BY(lock_) = 0;  // where the stream stands; -1: unknown
    std::string path_ GUARDED_BY(lock_);
    FILE* stream_ GUARDED_BY(lock_) = nullptr;
    // Of the file that the stream opened last; none before.
    bool identityKnown_ GUARDED_BY(lock_) = false;
    FileIdentity identity_ GUARDED_BY(lock_);
};

}  // namespace DOWNLOADER
