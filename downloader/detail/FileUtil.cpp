/*
 * The platform-independent half of the downloader's file helpers: path splitting and joining on
 * the platform's separators, folder and file creation, sizes, UTF-8 to wide text, and the stream
 * write that tests can replace. createFile builds on createFolderOf, which builds on parentPath
 * and lastSeparator; the platform files supply the native resize and the low-level opens. The test
 * writer and the rename observer each sit behind one shared mutex, with an atomic flag read first
 * so the usual path takes no lock.
 */
#include "downloader/detail/FileUtil.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "pulib/WindowsInclude.h"

namespace DOWNLOADER {

namespace {

// The '\0' check matters because strchr also finds the terminating null of kPathSeparators.
bool isSeparator(char c) { return std::strchr(detail::kPathSeparators, c) != nullptr && c != '\0'; }

size_t lastSeparator(const std::string& path) {
    // Scans from the end and returns the index of the last separator: "dir/sub/f" gives 7; npos
    // when there is none.
    for (size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) {
            return i - 1;
        }
    }
    return std::string::npos;
}

std::atomic<bool> gWriterReplaced{false};

std::mutex& writerMutex() {
    static std::mutex mutex;
    return mutex;
}

StreamWriter& writerForTesting() {
    static StreamWriter writer;
    return writer;
}

std::atomic<bool> gRenameObserved{false};

DurableRenameObserver& renameObserverForTesting() {
    static DurableRenameObserver observer;
    return observer;
}

}  // namespace

std::string joinPath(const std::string& a, const std::string& b) {
    std::string result = a;
    if (!a.empty() && !isSeparator(a.back())) {
        result += detail::kPathSeparators[0];
    }
    return result + b;
}

std::string parentPath(const std::string& path) {
    // Strips only one trailing separator, so "dir//" gives "dir/".
    if (!path.empty() && isSeparator(path.back())) {
        return path.substr(0, path.size() - 1);
    }
    const size_t separator = lastSeparator(path);
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

std::string fileName(const std::string& path) {
    const size_t separator = lastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

bool createFolderOf(const std::string& path) {
    const std::string folder = parentPath(path);
    if (folder.empty()) {
        return true;
    }
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::u8path(folder), error);
    return !error;
}

bool createFile(const std::string& path, int64_t size) {
    if (path.empty()) {
        return false;
    }
    if (size < 0) {
        size = 0;
    }
    if (!createFolderOf(path)) {
        return false;
    }
    // The native resize keeps the existing bytes, so the stdio fallback runs only when it fails.
    if (detail::resizeFileNative(path, size)) {
        return true;
    }
    // The stdio way, for file systems that refuse the native one. It empties
    // the file.
    FILE* stream = openRegularFile(path, OpenMode::CREATE_OR_TRUNCATE);
    if (stream == nullptr) {
        return false;
    }
    bool created = false;
    if (size > 0) {
        const char zero = 0;
        // Writing one zero byte at size - 1 makes the file size bytes long: size 10 seeks to 9,
        // writes one byte, and streamSize must then read 10.
        created = seekFile(stream, size - 1, SEEK_SET) == 0 &&
                  std::fwrite(&zero, 1, 1, stream) == 1 && std::fflush(stream) == 0 &&
                  streamSize(stream) == size;
    } else {
        created = std::fflush(stream) == 0;
    }
    closeFile(stream);
    return created;
}

int64_t fileSize(const std::string& path) {
    FILE* stream = openFile(path, "rb");
    if (stream == nullptr) {
        return -1;
    }
    const int64_t size = streamSize(stream);
    closeFile(stream);
    return size;
}

int64_t streamSize(FILE* stream) {
    if (stream == nullptr || seekFile(stream, 0, SEEK_END) != 0) {
        return -1;
    }
    return tellFile(stream);
}

void closeFile(FILE* stream) {
    if (stream != nullptr) {
        std::fclose(stream);
    }
}

std::wstring utf8ToWide(const std::string& text) {
    // MultiByteToWideChar takes an int length, so longer input returns empty instead of being cut.
    // The first call counts the UTF-16 units and the second fills them, and both must agree.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) {
        return {};
    }
    const int length = static_cast<int>(text.size());
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (units <= 0) {
        return {};
    }
    std::wstring wide(static_cast<size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(),
                            units) != units) {
        return {};
    }
    return wide;
}

int64_t writeStream(FILE* stream, const void* data, int64_t n) {
    if (stream == nullptr || data == nullptr || n <= 0) {
        return 0;
    }
    // The flag is read without the lock; the function is checked again under the lock because it
    // may have been cleared in between.
    if (gWriterReplaced.load()) {
        std::lock_guard<std::mutex> lock(writerMutex());
        if (writerForTesting()) {
            return writerForTesting()(stream, data, n);
        }
    }
    const size_t written = std::fwrite(data, 1, static_cast<size_t>(n), stream);
    const bool flushed = std::fflush(stream) == 0;
    std::clearerr(stream);
    // A failed flush reports 0 even when fwrite accepted every byte.
    return flushed ? static_cast<int64_t>(written) : 0;
}

std::string systemErrorText(unsigned long code) {
    // Code 0 gets fixed text rather than the system's message.
    if (code == 0) {
        return "unknown cause";
    }
    // strerror on POSIX, FormatMessage on Windows.
    return std::system_category().message(static_cast<int>(code));
}

void SetStreamWriterForTesting(StreamWriter writer) {
    std::lock_guard<std::mutex> lock(writerMutex());
    // The flag and the function change together under the lock, so writeStream's locked recheck
    // never calls a half-replaced writer.
    gWriterReplaced = static_cast<bool>(writer);
    writerForTesting() = std::move(writer);
}

void SetDurableRenameObserverForTesting(DurableRenameObserver observer) {
    std::lock_guard<std::mutex> lock(writerMutex());
    // Uses the writer's mutex, so setting either hook also waits for a replaced write in progress.
    gRenameObserved = static_cast<bool>(observer);
    renameObserverForTesting() = std::move(observer);
}

namespace detail {

void noteDurableRename(const std::string& to) {
    if (gRenameObserved.load()) {
        std::lock_guard<std::mutex> lock(writerMutex());
        if (renameObserverForTesting()) {
            renameObserverForTesting()(to);
        }
    }
}

}  // namespace detail

}  // namespace DOWNLOADER
