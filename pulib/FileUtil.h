// PULIB's path and file-system functions. Paths are wide texts; both slash
// and backslash separate, and the platform's preferred separator is the one
// written. None logs; only CreateDirectories throws (as it says). Safe from
// any thread.
#pragma once

#include <cstdint>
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

// Removes the folder and everything in it; links inside are removed as
// links, never followed. Separators after the path are ignored: "a/link/"
// is the link "a/link". True for a path that does not exist; false for one
// that is no folder (a link to a folder included: nothing is removed), or on
// any file-system error (part of the tree may be gone then).
[[nodiscard]] bool RemoveDirTree(const std::wstring& path);

// The bytes available to the calling user on the volume that holds `path`
// (which need not exist yet). False for a relative path or when the volume
// cannot be asked; `available` is then unchanged.
[[nodiscard]] bool GetAvailableDiskSpace(const std::wstring& path, uint64_t& available);

// Creates or truncates the file and writes the bytes, creating its missing
// folders first. True only when every byte was written; false for an empty
// path, a bare file name or a folder that cannot be created.
[[nodiscard]] bool WriteDataToFile(std::wstring path, const void* data, uint32_t size);

}  // namespace PULIB
