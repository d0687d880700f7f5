// Files: create or open, read, write, flush, move, delete.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "error_p.h"
#include "handle_p.h"
#include "standin/text.h"
#include "windows.h"

namespace {

// Owns one descriptor for the life of the object; it is closed when the last shared reference,
// held by the handle table or a lookup, is released.
class FileObject : public standin::KernelObject {
public:
    explicit FileObject(int fd) : fd_(fd) {}
    ~FileObject() override { ::close(fd_); }
    int fd() const { return fd_; }

private:
    const int fd_;
};

// Parent of the path is the text before the last slash: /a/b gives /a, /b gives / and b gives the
// current folder.
bool ParentExists(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string parent =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    struct stat info {};
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ENOENT means a missing file when its folder exists, else a missing folder.
DWORD ErrorForPath(int error, const std::string& path) {
    // Example: opening /x/y/z.txt where /x/y does not exist gives ERROR_PATH_NOT_FOUND; where it
    // exists but z.txt does not, ERROR_FILE_NOT_FOUND.
    if (error == ENOENT && !ParentExists(path)) {
        return ERROR_PATH_NOT_FOUND;
    }
    return standin::WinErrorFromErrno(error);
}

// The access mode that a handle was opened with (O_RDONLY, O_WRONLY, O_RDWR).
int AccessMode(int fd) { return ::fcntl(fd, F_GETFL) & O_ACCMODE; }

// Makes a finished rename durable: syncs the folder that holds `path`.
void SyncParentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string parent =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    // Uses the same parent rule as ParentExists; when the folder cannot be opened or synced
    // nothing is reported.
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

extern "C" {

// The share mode, security attributes, flags and template handle are not used.
HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD,
                          LPSECURITY_ATTRIBUTES, DWORD dwCreationDisposition, DWORD, HANDLE) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = standin::Utf8FromWide(lpFileName);
    const bool reads = (dwDesiredAccess & GENERIC_READ) != 0;
    const bool writes = (dwDesiredAccess & GENERIC_WRITE) != 0;
    // Access with neither read nor write still opens read-only, since open needs one of its three
    // access modes.
    int flags = O_CLOEXEC | (reads && writes ? O_RDWR : writes ? O_WRONLY : O_RDONLY);
    // Example: OPEN_ALWAYS adds only O_CREAT, so an existing file keeps its contents, while
    // CREATE_ALWAYS also adds O_TRUNC and empties it.
    switch (dwCreationDisposition) {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        case TRUNCATE_EXISTING:
            // Truncation needs write access; a read-only truncating open is refused here rather
            // than passed to open.
            if (!writes) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
            flags |= O_TRUNC;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    // Only regular files are files here: a folder, a pipe or a device is
    // refused, and opening never waits (a pipe's open waits for its other
    // end; O_NONBLOCK means nothing to a regular file).
    struct stat before {};
    // Remembered for ERROR_ALREADY_EXISTS, which is set on success when CREATE_ALWAYS or
    // OPEN_ALWAYS found the file.
    const bool existed = ::stat(path.c_str(), &before) == 0;
    if (existed && !S_ISREG(before.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // New files get mode 0666 before the process umask; O_NONBLOCK stays set on the descriptor.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0) {
        SetLastError(ErrorForPath(errno, path));
        return INVALID_HANDLE_VALUE;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);  // something else took the path's place since the look above
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    const bool reportsExisting =
        dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    // The last error is set even on success, so callers can tell an existing file from a new one.
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return standin::MakeHandle(std::make_shared<FileObject>(fd));
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
                      LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten) {
        *lpNumberOfBytesWritten = 0;
    }
    // A handle that exists but holds another kind of object fails the cast and counts as invalid.
    const auto file = standin::LookupHandleAs<FileObject>(hFile);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Overlapped I/O is not supported; a zero-byte write with a null buffer is allowed.
    if (lpOverlapped || (nNumberOfBytesToWrite > 0 && !lpBuffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    // Keeps writing after short writes until every byte is out; a zero-byte request makes no write
    // call and succeeds.
    while (done < nNumberOfBytesToWrite) {
        const ssize_t written = ::write(file->fd(), bytes + done, nNumberOfBytesToWrite - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            // The handle was found, so EBADF here means the descriptor is not open for writing,
            // reported as access denied.
            SetLastError(errno == EBADF ? static_cast<DWORD>(ERROR_ACCESS_DENIED)
                                        : standin::WinErrorFromErrno(errno));
            // Bytes written before the failure are still reported.
            if (lpNumberOfBytesWritten) {
                *lpNumberOfBytesWritten = done;
            }
            return FALSE;
        }
        done += static_cast<DWORD>(written);
    }
    if (lpNumberOfBytesWritten) {
        *lpNumberOfBytesWritten = done;
    }
    return TRUE;
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
                     LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead) {
        *lpNumberOfBytesRead = 0;
    }
    const auto file = standin::LookupHandleAs<FileObject>(hFile);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lpOverlapped || (nNumberOfBytesToRead > 0 && !lpBuffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ssize_t read = -1;
    do {
        // A single read, so fewer bytes than asked may come back; 0 bytes with TRUE means end of
        // file.
        read = ::read(file->fd(), lpBuffer, nNumberOfBytesToRead);
    } while (read < 0 && errno == EINTR);
    if (read < 0) {
        // As in WriteFile, EBADF means a handle not opened for reading.
        SetLastError(errno == EBADF ? static_cast<DWORD>(ERROR_ACCESS_DENIED)
                                    : standin::WinErrorFromErrno(errno));
        return FALSE;
    }
    if (lpNumberOfBytesRead) {
        *lpNumberOfBytesRead = static_cast<DWORD>(read);
    }
    return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
    const auto file = standin::LookupHandleAs<FileObject>(hFile);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    struct stat info {};
    // A null output pointer gives ERROR_INVALID_PARAMETER without calling fstat.
    if (!lpFileSize || ::fstat(file->fd(), &info) != 0) {
        SetLastError(lpFileSize ? standin::WinErrorFromErrno(errno)
                                : static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        return FALSE;
    }
    lpFileSize->QuadPart = static_cast<LONGLONG>(info.st_size);
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
    const auto file = standin::LookupHandleAs<FileObject>(hFile);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A read-only handle is refused before fsync is tried.
    if (AccessMode(file->fd()) == O_RDONLY) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::fsync(file->fd()) != 0) {
        SetLastError(standin::WinErrorFromErrno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    if (!lpExistingFileName || !*lpExistingFileName || !lpNewFileName || !*lpNewFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string from = standin::Utf8FromWide(lpExistingFileName);
    const std::string to = standin::Utf8FromWide(lpNewFileName);
    struct stat target {};
    // lstat, so a symbolic link at the target is judged itself rather than what it points to.
    if (::lstat(to.c_str(), &target) == 0) {
        if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // A folder is never replaced, even with MOVEFILE_REPLACE_EXISTING.
        if (S_ISDIR(target.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    // Without MOVEFILE_REPLACE_EXISTING a target that appears meanwhile is kept.
    const unsigned int how = (dwFlags & MOVEFILE_REPLACE_EXISTING) ? 0 : RENAME_NOREPLACE;
    // Renaming fails instead of copying across file systems; EXDEV becomes ERROR_NOT_SAME_DEVICE.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), how) != 0) {
        const int error = errno;
        // ENOENT names the source when it is gone, else the target's folder.
        const std::string& missing = ::access(from.c_str(), F_OK) == 0 ? to : from;
        SetLastError(error == EXDEV    ? static_cast<DWORD>(ERROR_NOT_SAME_DEVICE)
                     : error == EEXIST ? static_cast<DWORD>(ERROR_ALREADY_EXISTS)
                                       : ErrorForPath(error, missing));
        return FALSE;
    }
    // Write-through syncs the target's folder after the rename; a failed sync does not change the
    // TRUE result.
    if (dwFlags & MOVEFILE_WRITE_THROUGH) {
        SyncParentFolder(to);
    }
    return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string path = standin::Utf8FromWide(lpFileName);
    struct stat info {};
    // lstat, so a link to a folder is unlinked while a real folder gives ERROR_ACCESS_DENIED
    // before unlink is tried.
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(path.c_str()) != 0) {
        SetLastError(ErrorForPath(errno, path));
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
