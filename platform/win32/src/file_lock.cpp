/*
 * Implements the advisory file lock: the constructor opens or creates the lock file and waits for
 * a shared or exclusive flock, keeping the descriptor only on success.
 */
#include "file_lock_p.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace standin {

int FlockWaiting(int fd, int operation) {
    int result = -1;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

FileLock::FileLock(const std::filesystem::path& path, Mode mode) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    if (FlockWaiting(fd, mode == Mode::SHARED ? LOCK_SH : LOCK_EX) != 0) {
        // errno is saved around close so isLocked() callers still see why locking failed.
        const int error = errno;
        ::close(fd);
        errno = error;
        return;
    }
    fd_ = fd;
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        // Closing the only descriptor of this open file releases its lock.
        ::close(fd_);
    }
}

}  // namespace standin
