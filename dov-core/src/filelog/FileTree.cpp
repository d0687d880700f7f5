/*
 * Writes timber records to a dated, size-rotated file through n11::LoggerHelper. ensureLogger
 * creates the logger on setLogDirPath and again before every record, so a folder that cannot be
 * made or opened only drops records until it can. formatHeader builds the bracketed prefix from a
 * Leaf's non-empty fields.
 */
#include "filelog/FileTree.h"

#include <cstdlib>
#include <ctime>

#include "filelog/Leaf.h"
#include "filelog/LoggerHelper.h"
#include "filelog/Timber.h"
#include "filelog/TimberUtils.h"

namespace timber {

namespace {

const char kLoggerName[] = "DOV_LOGGER";
// Rotation limits passed to Create: files of up to 5 MiB, at most 3 of them.
constexpr std::size_t kMaxFileSize = 5 * 1024 * 1024;
constexpr std::size_t kMaxFiles = 3;

// "log-240305.txt" for the local date of today.
std::string datedFileName() {
    const std::tm local = localCalendarTime(std::time(nullptr));
    // 32 bytes hold the 14 characters of "log-YYMMDD.txt" plus the terminator.
    char name[32] = {};
    std::strftime(name, sizeof(name), "log-%y%m%d.txt", &local);
    return name;
}

}  // namespace

FileTree::FileTree() : logger_helper_(std::make_unique<n11::LoggerHelper>()) {}

FileTree::~FileTree() = default;

void FileTree::setLogLevel(const std::string& levelName) { log_level_ = levelName; }

void FileTree::setLogDirPath(const std::string& dir, const std::string& prefix) {
    log_file_prefix_ = prefix;
    log_file_dir_ = dir;
    TIMBER_LOG(Verbose, "log_file_dir_=%s", dir.c_str());
    // Opens the file now; when it cannot be, every record tries again.
    static_cast<void>(ensureLogger());
}

bool FileTree::ensureLogger() {
    if (!logger_helper_) {
        return false;
    }
    // Without a folder, one is derived from USERPROFILE: "C:\Users\x" gives "C:\Users\x/.dov/". It
    // is stored, so later calls reuse it.
    if (log_file_dir_.empty()) {
        const char* profile = std::getenv("USERPROFILE");
        if (!profile || *profile == '\0') {
            // No profile, no folder: writing to "/.dov/" would be a guess.
            return false;
        }
        log_file_dir_ = std::string(profile) + "/.dov/";
    }
    if (!makeDirs(log_file_dir_)) {
        return false;
    }
    // Rebuilt on each call from today's date with the prefix in front: prefix "dl-" gives
    // "dl-log-240305.txt".
    const std::string name = log_file_prefix_ + datedFileName();
    return logger_helper_->Create(kLoggerName, log_file_dir_ + name, log_level_, kMaxFileSize,
                                  kMaxFiles);
}

// Fields appear in a fixed order: time, pid, tid, level letter, tag, file:line, function. Each is
// followed by a space, and only the level is always present.
std::string FileTree::formatHeader(const Leaf& leaf) const {
    std::string header;
    if (!leaf.time.empty()) {
        header += leaf.time + " ";
    }
    if (!leaf.pid.empty()) {
        header += "[" + leaf.pid + "] ";
    }
    if (!leaf.tid.empty()) {
        header += "[" + leaf.tid + "] ";
    }
    header += std::string("[") + levelLetter(leaf.level) + "] ";
    if (!leaf.tag.empty()) {
        header += "[" + leaf.tag + "] ";
    }
    if (!leaf.file.empty()) {
        header += "[" + leaf.file + ":" + leaf.line + "] ";
    }
    if (!leaf.function.empty()) {
        header += "[" + leaf.function + "] ";
    }
    return header;
}

// Accepts every tag and level.
bool FileTree::isLoggable(const std::string& tag, int level) { return true; }

void FileTree::log(int level, const std::string& tag, const std::wstring& text) {
    log(level, tag, wstringToUtf8(text));
}

void FileTree::log(int level, const std::string& tag, const std::string& text) {
    // A record that cannot be written is dropped: the sink reports nothing.
    if (ensureLogger()) {
        static_cast<void>(logger_helper_->Log(kLoggerName, level, tag, text));
    }
}

// After close, the next record goes through ensureLogger and Create again.
void FileTree::close() {
    if (logger_helper_) {
        logger_helper_->Destroy();
    }
}

// The header is built in UTF-8 and converted, so the wide and narrow forms carry the same prefix.
std::wstring FileTree::formatMessage(const std::wstring& message,
                                     const std::shared_ptr<Leaf>& leaf) {
    return utf8ToWString(formatHeader(*leaf)) + message;
}

std::string FileTree::formatMessage(const std::string& message, const std::shared_ptr<Leaf>& leaf) {
    return formatHeader(*leaf) + message;
}

}  // namespace timber
