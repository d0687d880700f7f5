// An advisory lock (flock) on a file of the machine folder, held for the
// object's life: serialises a piece of machine state between processes and
// between threads (every object opens the file anew). The kernel drops the
// lock of a process that dies.
#pragma once

#include <filesystem>

namespace standin {

// flock(2) that waits on through interrupting signals: 0, or -1 with errno.
int FlockWaiting(int fd, int operation);

class FileLock {
public:
    enum class Mode {
        SHARED,     // readers
        EXCLUSIVE,  // one writer
    };

    // Opens (creating it when missing) and locks the file, waiting for the
    // lock. Check isLocked().
    FileLock(const std::filesystem::path& path, Mode mode);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // False when the file could not be opened or locked; errno tells why.
    bool isLocked() const { return fd_ >= 0; }
    // The locked file, for state kept in the lock file itself.
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace standin
