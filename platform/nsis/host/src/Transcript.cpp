/*
 * Writes transcript lines to a file descriptor opened for appending, with open, write and close
 * serialised on one mutex so that each line goes out whole.
 */
#include "Transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nsis_host {

Transcript::~Transcript() {
    PULIB::MutexLock lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool Transcript::open(const std::filesystem::path& path, std::string& error) {
    // The new file is opened before the lock is taken, so a failure leaves any earlier transcript
    // open and in use.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write the transcript " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    PULIB::MutexLock lock(mutex_);
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
    return true;
}

void Transcript::write(const std::string& line) {
    const std::string text = line + '\n';
    PULIB::MutexLock lock(mutex_);
    size_t done = 0;
    // Loops because write may take only part of the line, and retries when a signal interrupts it.
    while (fd_ >= 0 && done < text.size()) {
        const ssize_t written = ::write(fd_, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // A full disk must not stop the installer; the transcript just ends.
            break;
        }
        done += static_cast<size_t>(written);
    }
}

}  // namespace nsis_host
