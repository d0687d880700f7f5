// The file calls of the downloader on Windows: UTF-8 paths become UTF-16 at
// every call.
#include <io.h>

#include <cstdio>

#include "downloader/detail/FileUtil.h"
#include "pulib/WindowsInclude.h"

namespace DOWNLOADER {

namespace detail {

const char kPathSeparators[] = "\\/";

bool resizeFileNative(const std::string& path, int64_t size) {
    const HANDLE file = CreateFileW(utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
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

bool fileExists(const std::string& path) {
    return !path.empty() && _waccess(utf8ToWide(path).c_str(), 6) == 0;
}

bool removeFile(const std::string& path) {
    return !path.empty() && _wremove(utf8ToWide(path).c_str()) == 0;
}

bool renameFile(const std::string& from, const std::string& to) {
    return MoveFileExW(
               utf8ToWide(from).c_str(), utf8ToWide(to).c_str(),
               MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) != FALSE;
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
