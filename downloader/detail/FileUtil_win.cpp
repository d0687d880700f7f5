// The file calls of the downloader on Windows: UTF-8 paths become UTF-16 at
// every call.
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>

#include "downloader/detail/FileUtil.h"
#include "pulib/WindowsInclude.h"

namespace DOWNLOADER {

namespace detail {

const char kPathSeparators[] = "\\/";

namespace {

// CreateFileW of a regular file only: FILE_FLAG_OPEN_REPARSE_POINT opens a
// link (symbolic link, junction) itself instead of what it points to, and a
// handle to anything but a plain disk file is closed again. The handle is not
// inherited. INVALID_HANDLE_VALUE on failure, with the last error set.
HANDLE openRegular(const std::string& path, DWORD access, DWORD disposition) {
    const HANDLE file =
        CreateFileW(utf8ToWide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return file;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileType(file) != FILE_TYPE_DISK ||
        GetFileInformationByHandle(file, &information) == FALSE ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        CloseHandle(file);
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

}  // namespace

bool resizeFileNative(const std::string& path, int64_t size) {
    const HANDLE file = openRegular(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    LARGE_INTEGER length;
    length.QuadPart = size;
    const bool resized =
        SetFilePointerEx(file, length, nullptr, FILE_BEGIN) != FALSE && SetEndOfFile(file) != FALSE;
    const DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(error);
    return resized;
}

}  // namespace detail

FILE* openFile(const std::string& path, const std::string& mode) {
    if (path.empty() || mode.empty()) {
        return nullptr;
    }
    FILE* stream = nullptr;
    // "N": not inherited by the installer's child processes.
    if (_wfopen_s(&stream, utf8ToWide(path).c_str(), utf8ToWide(mode + "N").c_str()) != 0) {
        return nullptr;
    }
    return stream;
}

FILE* openRegularFile(const std::string& path, OpenMode mode) {
    if (path.empty()) {
        return nullptr;
    }
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    int flags = _O_RDONLY;
    const char* streamMode = "rb";
    switch (mode) {
        case OpenMode::READ:
            break;
        case OpenMode::READ_WRITE:
            access = GENERIC_READ | GENERIC_WRITE;
            flags = _O_RDWR;
            streamMode = "r+b";
            break;
        case OpenMode::NEW_EXCLUSIVE:
            access = GENERIC_WRITE;
            disposition = CREATE_NEW;
            flags = _O_WRONLY;
            streamMode = "wb";
            break;
        case OpenMode::CREATE_OR_TRUNCATE:
            access = GENERIC_READ | GENERIC_WRITE;
            disposition = CREATE_ALWAYS;
            flags = _O_RDWR;
            streamMode = "w+b";
            break;
    }
    const HANDLE file = detail::openRegular(path, access, disposition);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    // The descriptor and then the stream take the handle over.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), flags | _O_BINARY);
    if (fd == -1) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, streamMode);
    if (stream == nullptr) {
        _close(fd);
    }
    return stream;
}

bool fileExists(const std::string& path) {
    return !path.empty() && _waccess(utf8ToWide(path).c_str(), 6) == 0;
}

bool removeFile(const std::string& path) {
    return !path.empty() && _wremove(utf8ToWide(path).c_str()) == 0;
}

bool removeFileIfPresent(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    if (DeleteFileW(utf8ToWide(path).c_str()) != FALSE) {
        return true;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

namespace {

// A lock file that its holder removes as another run opens it is tried again
// this often before the lock counts as held.
constexpr int kLockAttempts = 3;

FileIdentity identityOfHandle(HANDLE file, bool& known) {
    BY_HANDLE_FILE_INFORMATION information;
    known = GetFileInformationByHandle(file, &information) != FALSE;
    FileIdentity identity;
    if (known) {
        identity.volume = information.dwVolumeSerialNumber;
        identity.number =
            (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    }
    return identity;
}

}  // namespace

bool identityOf(FILE* stream, FileIdentity& identity) {
    if (stream == nullptr) {
        return false;
    }
    const auto file = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool known = false;
    const FileIdentity found = identityOfHandle(file, known);
    if (known) {
        identity = found;
    }
    return known;
}

bool identityOf(const std::string& path, FileIdentity& identity) {
    if (path.empty()) {
        return false;
    }
    // No access asked for: only the file's information is read, and the
    // entry itself, a link included, is what is opened.
    const HANDLE file = CreateFileW(
        utf8ToWide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool known = false;
    const FileIdentity found = identityOfHandle(file, known);
    CloseHandle(file);
    if (known) {
        identity = found;
    }
    return known;
}

LockResult lockFile(const std::string& path, LockHandle& handle) {
    const std::wstring widePath = utf8ToWide(path);
    // What the last attempt met, should it be the last.
    LockResult outcome = LockResult::FAILED;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        // Shared for deletion, so that the holder can remove the name while
        // it still holds the lock.
        const HANDLE file =
            CreateFileW(widePath.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            // A lock file that its holder is removing cannot be opened until
            // the holder has closed it: a moment.
            if (GetLastError() == ERROR_ACCESS_DENIED) {
                continue;
            }
            return LockResult::FAILED;
        }
        BY_HANDLE_FILE_INFORMATION information;
        if (GetFileType(file) != FILE_TYPE_DISK ||
            GetFileInformationByHandle(file, &information) == FALSE ||
            (information.dwFileAttributes &
             (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
            CloseHandle(file);
            SetLastError(ERROR_CANT_ACCESS_FILE);
            return LockResult::FAILED;
        }
        OVERLAPPED whole = {};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &whole) == FALSE) {
            const DWORD error = GetLastError();
            CloseHandle(file);
            SetLastError(error);
            return error == ERROR_LOCK_VIOLATION ? LockResult::HELD : LockResult::FAILED;
        }
        bool known = false;
        const FileIdentity opened = identityOfHandle(file, known);
        FileIdentity named;
        if (known && identityOf(path, named) && named == opened) {
            handle = reinterpret_cast<LockHandle>(file);
            return LockResult::LOCKED;
        }
        // Its holder removed it meanwhile: the name holds another file now.
        CloseHandle(file);
        SetLastError(ERROR_LOCK_VIOLATION);
        outcome = LockResult::HELD;
    }
    return outcome;
}

void unlockFile(const std::string& path, LockHandle handle) {
    const auto file = reinterpret_cast<HANDLE>(handle);
    // Removed while held (the name goes once the handle is closed), so that
    // no run locks a removed file after the next one locked a new one.
    static_cast<void>(removeFileIfPresent(path));
    OVERLAPPED whole = {};
    UnlockFileEx(file, 0, 1, 0, &whole);
    CloseHandle(file);
}

bool renameFile(const std::string& from, const std::string& to) {
    const bool moved = MoveFileExW(utf8ToWide(from).c_str(), utf8ToWide(to).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED |
                                       MOVEFILE_WRITE_THROUGH) != FALSE;
    if (moved) {
        detail::noteDurableRename(to);
    }
    return moved;
}

bool replaceFile(const std::string& from, const std::string& to) {
    return MoveFileExW(utf8ToWide(from).c_str(), utf8ToWide(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != FALSE;
}

int seekFile(FILE* stream, int64_t offset, int origin) {
    if (stream == nullptr) {
        return -1;
    }
    return _fseeki64(stream, offset, origin);
}

int64_t tellFile(FILE* stream) {
    if (stream == nullptr) {
        return -1;
    }
    return _ftelli64(stream);
}

bool flushToDisk(FILE* stream) {
    return stream != nullptr && std::fflush(stream) == 0 && _commit(_fileno(stream)) == 0;
}

unsigned long systemError() { return GetLastError(); }

void clearSystemError() { SetLastError(0); }

}  // namespace DOWNLOADER
