#pragma once

#include <string>

#include "downloader/DownloaderTypes.h"
#include "downloader/detail/FileUtil.h"

namespace DOWNLOADER {

struct DownloadContext;

// Makes a download the only writer of its target: an exclusive lock on the
// lock file beside the target (its name with ".efdlock" appended), held from
// the start of the download task to its end, so that a second download of the
// same target, in this process or another, is refused before it touches the
// target, the temporary file or the index.
//
// The lock belongs to the open lock file, not to its name: a process that is
// killed loses it, and a lock file that it left behind locks nothing. unlock()
// (and the destructor) removes the lock file. On the task's thread only. Not
// copyable.
class TargetLock {
public:
    TargetLock() = default;
    ~TargetLock();
    TargetLock(const TargetLock&) = delete;
    TargetLock& operator=(const TargetLock&) = delete;

    // The lock file of target: "dir/file.bin" => "dir/file.bin.efdlock".
    static std::string lockPathOf(const std::string& target);

    // Takes the lock of the context's target, creating missing folders.
    // SUCCESSED; ALREADY_DOWNLOADING when another download holds it;
    // CREATE_TARGET_FILE_FAILED when the lock file cannot be made. A refusal
    // is logged to the error output.
    [[nodiscard]] Result lock(const DownloadContext& context);
    // Releases the lock when it is held.
    void unlock();

private:
    std::string path_;
    bool locked_ = false;
    LockHandle handle_ = 0;
};

}  // namespace DOWNLOADER
