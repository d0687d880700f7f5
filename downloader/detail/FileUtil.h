// File utilities of the downloader, on UTF-8 paths with native separators.
//
// The functions whose system calls differ by platform live in
// FileUtil_linux.cpp and FileUtil_win.cpp; the rest in FileUtil.cpp. None of
// them throws.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace DOWNLOADER {

// "dir" + "file.bin" => "dir/file.bin"; "dir/" + "f" => "dir/f"; "" + "f" => "f".
std::string joinPath(const std::string& a, const std::string& b);
// "dir/sub/file.bin" => "dir/sub"; "dir/" => "dir"; "file.bin" => "".
std::string parentPath(const std::string& path);
// "dir/file.bin" => "file.bin"; "dir/" => ""; "file.bin" => "file.bin".
std::string fileName(const std::string& path);

// Creates the missing folders of the folder that holds path ("dir/sub/f.bin"
// => "dir" and "dir/sub"); false when one cannot be made (a part of the path
// is a file, no access). A path without a folder needs none.
[[nodiscard]] bool createFolderOf(const std::string& path);
// Creates path at exactly size bytes (negative counts as 0), creating missing
// folders. An existing file keeps its bytes up to the new length; beyond the
// old length it reads as zeros. Fails when a link or anything but a regular
// file stands at path: nothing is written through it.
[[nodiscard]] bool createFile(const std::string& path, int64_t size);
// The length of the file; -1 when it does not open for reading.
int64_t fileSize(const std::string& path);
// The stream's length, leaving the position at the end; -1 for null.
int64_t streamSize(FILE* stream);
// Whether the file exists and may be read and written; false for "".
bool fileExists(const std::string& path);
// fopen on a UTF-8 path; null when either argument is empty. The stream is not
// inherited by child processes.
[[nodiscard]] FILE* openFile(const std::string& path, const std::string& mode);
// Removes the entry at path (a link itself, never what it points to); false
// for "", a folder, or when nothing could be removed.
[[nodiscard]] bool removeFile(const std::string& path);
// As removeFile, but a path where nothing is counts as done: false only when
// an entry stays (with the system error set).
[[nodiscard]] bool removeFileIfPresent(const std::string& path);
// Moves a file onto to, replacing it, across volumes if needed; returns when
// the move is on disk (the folder that holds to is flushed).
[[nodiscard]] bool renameFile(const std::string& from, const std::string& to);
// Moves a file onto to in the same folder, replacing it at once: whoever opens
// to sees the old file or the new one, never a part. The folder is not
// flushed, so after a crash of the machine (not of the process) to may still
// name the file it replaced. Fails across volumes.
[[nodiscard]] bool replaceFile(const std::string& from, const std::string& to);
// 64-bit fseek; -1 for null.
[[nodiscard]] int seekFile(FILE* stream, int64_t offset, int origin);
// 64-bit ftell; -1 for null.
int64_t tellFile(FILE* stream);
void closeFile(FILE* stream);
// UTF-8 => the platform's wide text (UTF-16 where wchar_t is 16 bits); empty
// when the input is not valid UTF-8.
std::wstring utf8ToWide(const std::string& text);

// Writes n bytes at the stream's position and hands them to the operating
// system. Returns the bytes known to have reached the file: a failed flush
// counts nothing, because stdio cannot tell how much of its buffer was
// written. Clears the stream's error flag.
[[nodiscard]] int64_t writeStream(FILE* stream, const void* data, int64_t n);
// fflush and then the operating system's flush of the file to its disk.
[[nodiscard]] bool flushToDisk(FILE* stream);

// The operating system's error code of the calling thread (GetLastError,
// errno) and its reset to 0, for log lines about failed file operations.
unsigned long systemError();
void clearSystemError();
// The system's text of such a code: 28 (ENOSPC) => "No space left on device",
// 112 (ERROR_DISK_FULL) on Windows => "There is not enough space on the
// disk."; 0 => "unknown cause".
std::string systemErrorText(unsigned long code);

// Replaces what writeStream does (null restores it), so tests can make a disk
// run full at a chosen byte.
using StreamWriter = std::function<int64_t(FILE* stream, const void* data, int64_t n)>;
void SetStreamWriterForTesting(StreamWriter writer);
// Called with the new path each time renameFile waits for its move to reach
// the disk (null: none), so that tests can count those waits.
using DurableRenameObserver = std::function<void(const std::string& to)>;
void SetDurableRenameObserverForTesting(DurableRenameObserver observer);

// --- platform part (FileUtil_<platform>.cpp) -------------------------------

// How openRegularFile opens a file.
enum class OpenMode {
    READ,                // an existing file, for reading ("rb")
    READ_WRITE,          // an existing file, for reading and writing ("rb+")
    NEW_EXCLUSIVE,       // a new file, for writing; fails when anything is there ("wb")
    CREATE_OR_TRUNCATE,  // a new or emptied file, for reading and writing ("wb+")
};

// Opens path as a stream of the files the downloader owns (the temporary file,
// the index and its part file), never through a link: null (with the system
// error set) when the entry at path is a link, a folder, a pipe, a device or
// anything else that is not a regular file, and when opening fails. Opening
// does not block on a pipe. The stream is not inherited by child processes. A
// file it creates is readable and writable by its owner only (0600).
[[nodiscard]] FILE* openRegularFile(const std::string& path, OpenMode mode);

// What names a file on its volume, whatever path leads to it: the device and
// the file's number there (st_dev and st_ino; on Windows the volume serial
// number and the file index).
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t number = 0;

    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && number == other.number;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};
// The identity of the file that stream reads and writes; false when it cannot
// be read.
[[nodiscard]] bool identityOf(FILE* stream, FileIdentity& identity);
// The identity of the entry at path itself (a link, not what it points to);
// false when nothing is there or it cannot be read.
[[nodiscard]] bool identityOf(const std::string& path, FileIdentity& identity);

// How lockFile ended.
enum class LockResult {
    LOCKED,  // the lock is the caller's until unlockFile
    HELD,    // another holder has it (in this process or another)
    FAILED,  // the lock file could not be made or locked (system error set)
};
// The platform's handle of a held lock file.
using LockHandle = intptr_t;
// Opens or creates the lock file at path (0600, never through a link) and
// takes an exclusive lock on it without waiting. The lock belongs to the open
// file, not to its name: it ends when the file is closed, also when the
// process is killed, so a lock file that a killed process left locks nothing.
// A file that its holder removed while this call opened it is not taken (a
// lock on it would guard nothing). On LOCKED, handle is what unlockFile takes.
[[nodiscard]] LockResult lockFile(const std::string& path, LockHandle& handle);
// Removes the lock file while it is still held, then releases the lock.
void unlockFile(const std::string& path, LockHandle handle);

namespace detail {
// Creates or opens path as a regular file, never through a link, and sets its
// length, keeping its bytes; false (with the system error set) when any step
// fails.
[[nodiscard]] bool resizeFileNative(const std::string& path, int64_t size);
// The platform's separators, preferred one first.
extern const char kPathSeparators[];
// Tells the observer of SetDurableRenameObserverForTesting, when there is one.
void noteDurableRename(const std::string& to);
}  // namespace detail

}  // namespace DOWNLOADER
