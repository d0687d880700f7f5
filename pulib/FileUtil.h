// PULIB's path and file-system functions. Paths are wide texts; both slash
// and backslash separate, and the platform's preferred separator is the one
// written. None logs; only CreateDirectories throws (as it says). Safe from
// any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace PULIB {

// Every separator becomes the preferred one and every run of them one
// separator: "C://a\\\\b/" => "C:/a/b/" (backslashes on Windows); a leading
// "\\\\server" keeps one.
void NormalizePath(std::wstring& path);

// The normalized path cut after its last separator, a final separator
// dropped first: "C:/a/b/f.txt" => "C:/a/b/", "C:/a/b/" => "C:/a/", "f.txt"
// => "".
[[nodiscard]] std::wstring GetParentDir(const std::wstring& path);

// The parent in the sense of the standard path library, both separators
// accepted: "c:\\a\\b.exe" => "c:\\a", "c:\\b.exe" => "c:\\", "/a/b" => "/a",
// "/b" => "/", "b.exe" => "". A root stays itself.
[[nodiscard]] std::wstring GetParentPath(const std::wstring& path);

// False for an empty path and for any file-system error.
[[nodiscard]] bool IsFile(const std::wstring& path);
[[nodiscard]] bool IsDirectory(const std::wstring& path);

// Creates the folder and its missing parents: true when something was
// created, false when it all existed. Throws std::filesystem::filesystem_error
// when a folder cannot be created (an empty path included).
bool CreateDirectories(const std::wstring& path);

// 0 when the file was deleted; 0xFFFFFFFF when the path is no regular file
// (nothing is deleted); else the Windows error of the deletion.
[[nodiscard]] uint32_t RemoveFile(const std::wstring& path);

// Whether a walk leaves an entry alone: given the entry's path (the walk's
// folder as named, then the names below it, each after the preferred
// separator), true keeps the entry: it is neither removed nor entered.
using KeepTest = std::function<bool(const std::wstring& path)>;

// The walks below never leave the tree they start in, whatever changes under
// them. Each entry is opened relative to the open handle of its folder and
// looked at through its own handle, never by a path resolved again (POSIX:
// openat with O_NOFOLLOW | O_DIRECTORY, unlinkat; Windows: handles opened
// with FILE_FLAG_OPEN_REPARSE_POINT, attributes read from the handle, and the
// folders above held open so that they cannot be renamed). A folder that is
// swapped for a link while a walk runs is met as the link: removed or
// counted as an entry, never entered. A "file" is every entry but a folder:
// links, junctions and pipes included. Folders nested deeper than
// kMaxWalkDepth below the walk's folder are left alone and count as one file.
// Paths with a zero character are refused.
constexpr int kMaxWalkDepth = 256;

// Removes the folder and everything in it; links inside are removed as
// links, never followed. The folders above it are taken as named (their
// links followed, once); the folder itself is opened without following a
// link. Separators after the path are ignored: "a/link/" is the link
// "a/link". True for a path that does not exist; false for one that is no
// folder (a link to a folder included: nothing is removed), for a root, or
// on any file-system error (part of the tree may be gone then).
[[nodiscard]] bool RemoveDirTree(const std::wstring& path);

// The functions below take a folder by its real path: absolute, no "." or
// ".." step, no link at any step (as a canonical path is when it is made).
// They open it step by step from the root, following no link, so a folder
// or one of its parents swapped for a link after the caller resolved the
// path is refused, never followed. A root is refused too.

// Empties `folder` but for the entries that `keep` keeps: files and links
// are removed, folders are emptied the same way and removed when nothing is
// left in them. False when the folder is refused or cannot be opened
// (nothing is removed); true once it was walked, whatever could not be
// removed.
[[nodiscard]] bool RemoveDirContents(const std::wstring& folder, const KeepTest& keep = {});

// The number of files that RemoveDirContents would remove; 0 for a folder it
// would refuse. A folder that cannot be read counts as one file.
[[nodiscard]] int64_t CountDirFiles(const std::wstring& folder, const KeepTest& keep = {});

// Whether anything but folders is left below `folder` (hidden and system
// entries and links count; a folder that cannot be read counts as a file).
// False for a folder that is refused or cannot be opened.
[[nodiscard]] bool HasFiles(const std::wstring& folder);

// Removes the folder at `path` when it is empty; never a link, nor what one
// points to. True when it was removed.
[[nodiscard]] bool RemoveEmptyDir(const std::wstring& path);

// Removes the entry at `path` itself when it is no folder (a file or a link,
// whose target stays); a folder is left. True when it was removed.
[[nodiscard]] bool RemoveEntry(const std::wstring& path);

// Whether `name` is one plain name that Windows keeps as it stands for a file
// or folder: not empty, not "." or "..", at most 255 characters, no
// separator, none of < > : " | ? * and no control character, no dot or
// space at its end (Windows would drop them and name another entry), and no
// device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also with an
// extension). "cindrath_pc" and "Game (2).lnk" are; "..", "a/b", "a\\b", "a.",
// "nul.txt" are not.
[[nodiscard]] bool IsPlainName(const std::wstring& name);

// The bytes available to the calling user on the volume that holds `path`
// (which need not exist yet). False for a relative path or when the volume
// cannot be asked; `available` is then unchanged.
[[nodiscard]] bool GetAvailableDiskSpace(const std::wstring& path, uint64_t& available);

// Creates or truncates the file and writes the bytes, creating its missing
// folders first. True only when every byte was written; false for an empty
// path, a bare file name or a folder that cannot be created.
[[nodiscard]] bool WriteDataToFile(std::wstring path, const void* data, uint32_t size);

}  // namespace PULIB
