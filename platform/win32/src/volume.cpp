// Volumes: the mount point of a path, and the space free on it.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "error_p.h"
#include "standin/machine.h"
#include "standin/text.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

// Mount points in /proc/self/mountinfo escape blanks and backslashes as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash followed by three octal digits becomes that byte, so "/mnt/my\040disk"
        // yields "/mnt/my disk"; any other backslash is kept as it is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string octal = field.substr(i + 1, 3);
            if (octal.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::strtol(octal.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The prefix must end at a '/' boundary, so "/home" contains "/home/a" but not "/homework"; "/"
// contains every path.
bool IsWithin(const std::string& path, const std::string& mountPoint) {
    if (mountPoint == "/") {
        return true;
    }
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The deepest mount point that holds `path` (an existing, canonical path).
std::string MountPointOf(const std::string& path) {
    // If the file cannot be opened, the loop reads nothing and "/" is returned.
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    std::string best = "/";
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint;
        // The fifth whitespace-separated field of each line is the mount point; the first four are
        // read only to skip them.
        fields >> id >> parent >> device >> root >> mountPoint;
        mountPoint = Unescape(mountPoint);
        // The longest matching mount point wins: for "/home/a/file" with both "/" and "/home"
        // mounted, "/home" is chosen.
        if (!mountPoint.empty() && IsWithin(path, mountPoint) && mountPoint.size() > best.size()) {
            best = mountPoint;
        }
    }
    return best;
}

}  // namespace

extern "C" {

BOOL WINAPI GetVolumePathNameW(LPCWSTR lpszFileName, LPWSTR lpszVolumePathName,
                               DWORD cchBufferLength) {
    if (!lpszFileName || !*lpszFileName || !lpszVolumePathName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::error_code ec;
    // A relative name resolves against the current directory.
    fs::path path = fs::absolute(fs::path(standin::Utf8FromWide(lpszFileName)), ec);
    if (ec) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The nearest folder that exists decides, as a path need not exist yet.
    while (!fs::exists(path, ec) && path.has_relative_path()) {
        path = path.parent_path();
    }
    // Resolves symlinks so the mount lookup sees the real location; if that fails, the lexically
    // normalized path is used instead.
    const fs::path canonical = fs::canonical(path, ec);
    std::string volume = MountPointOf(ec ? path.lexically_normal().string() : canonical.string());
    // Every mount point except "/" lacks a trailing slash, so "/home" becomes "/home/".
    if (volume.back() != '/') {
        volume += '/';
    }
    const std::wstring wide = standin::WideFromUtf8(volume);
    // The buffer needs room for the terminator too: "/home/" needs at least 7 characters.
    if (wide.size() + 1 > cchBufferLength) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    wide.copy(lpszVolumePathName, wide.size());
    lpszVolumePathName[wide.size()] = L'\0';
    return TRUE;
}

BOOL WINAPI GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName,
                                PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes,
                                PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    // A null or empty name means the current directory.
    const std::string folder =
        lpDirectoryName && *lpDirectoryName ? standin::Utf8FromWide(lpDirectoryName) : ".";
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        // A missing path maps to ERROR_PATH_NOT_FOUND; other errno values go through the shared
        // mapping.
        SetLastError(errno == ENOENT ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND)
                                     : standin::WinErrorFromErrno(errno));
        return FALSE;
    }
    if (!S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0) {
        SetLastError(standin::WinErrorFromErrno(errno));
        return FALSE;
    }
    // f_bavail counts the blocks open to unprivileged users, and f_bfree counts all free blocks,
    // so available can be less than free.
    uint64_t available = static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
    uint64_t free = static_cast<uint64_t>(space.f_bfree) * space.f_frsize;
    const uint64_t total = static_cast<uint64_t>(space.f_blocks) * space.f_frsize;
    // A "free_space" setting replaces both free figures but not the total; text that is not a
    // number parses as 0.
    const std::string override = standin::GetMachineSetting("free_space");
    if (!override.empty()) {
        available = free = std::strtoull(override.c_str(), nullptr, 10);
    }
    // Each output is optional and is skipped when null.
    if (lpFreeBytesAvailableToCaller) {
        lpFreeBytesAvailableToCaller->QuadPart = available;
    }
    if (lpTotalNumberOfBytes) {
        lpTotalNumberOfBytes->QuadPart = total;
    }
    if (lpTotalNumberOfFreeBytes) {
        lpTotalNumberOfFreeBytes->QuadPart = free;
    }
    return TRUE;
}

}  // extern "C"
