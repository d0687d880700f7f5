/*
 * Takes and releases the exclusive lock on the ".efdlock" file beside a target. lock drops any
 * lock this object already holds before locking the path derived from the context's target.
 * locked_ records whether unlock (and so the destructor) still has a lock to release.
 */
#include "downloader/detail/TargetLock.h"

#include "downloader/detail/DownloadContext.h"
#include "downloader/detail/Log.h"

namespace DOWNLOADER {

TargetLock::~TargetLock() { unlock(); }

std::string TargetLock::lockPathOf(const std::string& target) {
    return joinPath(parentPath(target), fileName(target) + ".efdlock");
}

Result TargetLock::lock(const DownloadContext& context) {
    unlock();
    path_ = lockPathOf(context.targetFilePath);
    // Clearing the system error first makes the logged error code belong to this attempt rather
    // than an earlier call.
    clearSystemError();
    // A failure to create the lock file's folder is treated like a failed lock.
    const LockResult locked = createFolderOf(path_) ? lockFile(path_, handle_) : LockResult::FAILED;
    switch (locked) {
        case LockResult::LOCKED:
            locked_ = true;
            return SUCCESSED;
        case LockResult::HELD:
            writeLog(context.errorOutput, "[downloader] Target in use by another download: %s.",
                     context.targetFilePath.c_str());
            return ALREADY_DOWNLOADING;
        case LockResult::FAILED:
            break;
    }
    writeLog(context.errorOutput, "[downloader] Lock file not made, error %lu: %s.", systemError(),
             path_.c_str());
    return CREATE_TARGET_FILE_FAILED;
}

void TargetLock::unlock() {
    if (locked_) {
        unlockFile(path_, handle_);
        locked_ = false;
    }
}

}  // namespace DOWNLOADER
