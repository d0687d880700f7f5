// The file calls of the downloader on Linux.
#include <fcntl.h>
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

bool resizeFileNative(const std::string& path, int64_t size) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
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

// Makes a finished rename or copy durable: the folder holds the new name.
void syncFolderOf(const std::string& path) {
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

bool fileExists(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), R_OK | W_OK) == 0;
}

bool removeFile(const std::string& path) { return !path.empty() && std::remove(path.c_str()) == 0; }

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
