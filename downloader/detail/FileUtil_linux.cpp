// The file calls of the downloader on Linux.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "downloader/detail/FileUtil.h"

namespace DOWNLOADER {

namespace detail {

const char kPathSeparators[] = "/";

namespace {

// What the downloader creates (its partial file, index and lock file) is its
// owner's alone: a URL or a half-downloaded file is nobody else's business.
constexpr mode_t kCreatedFileMode = 0600;
// open(2) of a regular file only: O_NOFOLLOW refuses a link, O_NONBLOCK keeps
// a pipe from blocking the open, and anything that is not a regular file is
// closed again (EINVAL). -1 on failure, with errno set.
int openRegular(const std::string& path, int flags) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    const int fd =
        ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kCreatedFileMode);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) {
        const int savedErrno = errno;
        ::close(fd);
        errno = savedErrno;
        return -1;
    }
    return fd;
}

}  // namespace

bool resizeFileNative(const std::string& path, int64_t size) {
    const int fd = openRegular(path, O_RDWR | O_CREAT);
    if (fd < 0) {
        return false;
    }
    const bool resized = ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return resized;
}

}  // namespace detail

namespace {

// A lock file that its holder removes as another run opens it is tried again
// this often before the lock counts as held.
constexpr int kLockAttempts = 3;

// Makes a finished rename or copy durable: the folder holds the new name.
void syncFolderOf(const std::string& path) {
    detail::noteDurableRename(path);
    std::string folder = parentPath(path);
    if (folder.empty()) {
        folder = ".";
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

FILE* openFile(const std::string& path, const std::string& mode) {
    if (path.empty() || mode.empty()) {
        return nullptr;
    }
    // "e": close on exec, so the installer's child processes do not inherit it.
    return std::fopen(path.c_str(), (mode + "e").c_str());
}

FILE* openRegularFile(const std::string& path, OpenMode mode) {
    int flags = O_RDONLY;
    const char* streamMode = "rb";
    switch (mode) {
        case OpenMode::READ:
            break;
        case OpenMode::READ_WRITE:
            flags = O_RDWR;
            streamMode = "rb+";
            break;
        case OpenMode::NEW_EXCLUSIVE:
            flags = O_WRONLY | O_CREAT | O_EXCL;
            streamMode = "wb";
            break;
        case OpenMode::CREATE_OR_TRUNCATE:
            flags = O_RDWR | O_CREAT | O_TRUNC;
            streamMode = "wb+";
            break;
    }
    const int fd = detail::openRegular(path, flags);
    if (fd < 0) {
        return nullptr;
    }
    FILE* stream = ::fdopen(fd, streamMode);
    if (stream == nullptr) {
        const int savedErrno = errno;
        ::close(fd);
        errno = savedErrno;
    }
    return stream;
}

bool fileExists(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), R_OK | W_OK) == 0;
}

bool removeFile(const std::string& path) { return !path.empty() && ::unlink(path.c_str()) == 0; }

bool removeFileIfPresent(const std::string& path) {
    return removeFile(path) || (!path.empty() && errno == ENOENT);
}

bool identityOf(FILE* stream, FileIdentity& identity) {
    struct stat status {};
    if (stream == nullptr || ::fstat(::fileno(stream), &status) != 0) {
        return false;
    }
    identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    return true;
}

bool identityOf(const std::string& path, FileIdentity& identity) {
    struct stat status {};
    if (path.empty() || ::lstat(path.c_str(), &status) != 0) {
        return false;
    }
    identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    return true;
}

LockResult lockFile(const std::string& path, LockHandle& handle) {
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const int fd = detail::openRegular(path, O_RDWR | O_CREAT);
        if (fd < 0) {
            return LockResult::FAILED;
        }
        // flock, not fcntl: its lock belongs to this open file, so a second
        // download in the same process is refused too.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int savedErrno = errno;
            ::close(fd);
            errno = savedErrno;
            return savedErrno == EWOULDBLOCK ? LockResult::HELD : LockResult::FAILED;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            handle = fd;
            return LockResult::LOCKED;
        }
        // Its holder removed the file between our open and our lock: the name
        // holds another file now, or none.
        ::close(fd);
    }
    errno = EWOULDBLOCK;
    return LockResult::HELD;
}

void unlockFile(const std::string& path, LockHandle handle) {
    // Removed while held, so that no run can lock the removed file after the
    // next one locked a new one (lockFile checks the name too).
    static_cast<void>(removeFileIfPresent(path));
    ::close(static_cast<int>(handle));
}

bool renameFile(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) {
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) == 0) {
        syncFolderOf(to);
        return true;
    }
    if (errno != EXDEV) {
        return false;
    }
    // Another volume: copy, make the copy durable, then drop the original.
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error || !syncFile(to)) {
        errno = error ? error.value() : errno;
        return false;
    }
    syncFolderOf(to);
    return removeFile(from);
}

bool replaceFile(const std::string& from, const std::string& to) {
    return !from.empty() && !to.empty() && std::rename(from.c_str(), to.c_str()) == 0;
}

int seekFile(FILE* stream, int64_t offset, int origin) {
    if (stream == nullptr) {
        return -1;
    }
    return ::fseeko(stream, static_cast<off_t>(offset), origin);
}

int64_t tellFile(FILE* stream) {
    if (stream == nullptr) {
        return -1;
    }
    return static_cast<int64_t>(::ftello(stream));
}

bool flushToDisk(FILE* stream) {
    return stream != nullptr && std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0;
}

unsigned long systemError() { return static_cast<unsigned long>(errno); }

void clearSystemError() { errno = 0; }

}  // namespace DOWNLOADER
