#include "pulib/FileUtil.h"

#include <filesystem>
#include <system_error>

#include "pulib/PathText_p.h"
#include "pulib/StringUtil.h"
#include "pulib/WindowsInclude.h"

namespace PULIB {

namespace fs = std::filesystem;

namespace detail {

fs::path ToFsPath(const std::wstring& path) { return fs::u8path(WStringToUtf8(path)); }

std::wstring CollapseSeparators(const std::wstring& path, wchar_t separator) {
    std::wstring out;
    out.reserve(path.size());
    for (wchar_t c : path) {
        if (!IsSeparator(c)) {
            out += c;
        } else if (out.empty() || out.back() != separator) {
            out += separator;
        }
    }
    return out;
}

}  // namespace detail

namespace {

// The length of the root: "C:" or "\\\\server" (root name), then a run of
// separators (root directory). "C:\\a" => 3, "/a" => 1, "a" => 0.
size_t RootLength(const std::wstring& path) {
    size_t length = 0;
    if (path.size() >= 2 && path[1] == L':' &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'))) {
        length = 2;
    } else if (path.size() > 2 && detail::IsSeparator(path[0]) && detail::IsSeparator(path[1]) &&
               !detail::IsSeparator(path[2])) {
        length = 2;
        while (length < path.size() && !detail::IsSeparator(path[length])) {
            ++length;
        }
    }
    while (length < path.size() && detail::IsSeparator(path[length])) {
        ++length;
    }
    return length;
}

template <class Check>
bool CheckPath(const std::wstring& path, Check check) {
    if (path.empty()) {
        return false;
    }
    try {
        std::error_code ec;
        return check(detail::ToFsPath(path), ec) && !ec;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void NormalizePath(std::wstring& path) {
    path = detail::CollapseSeparators(path, detail::kPreferredSeparator);
}

std::wstring GetParentDir(const std::wstring& path) {
    std::wstring parent(path);
    NormalizePath(parent);
    if (!parent.empty() && parent.back() == detail::kPreferredSeparator) {
        parent.pop_back();
    }
    const size_t last = parent.rfind(detail::kPreferredSeparator);
    return last == std::wstring::npos ? std::wstring() : parent.substr(0, last + 1);
}

std::wstring GetParentPath(const std::wstring& path) {
    const size_t root = RootLength(path);
    if (root == path.size()) {
        return path;
    }
    size_t cut = path.size();
    while (cut > root && !detail::IsSeparator(path[cut - 1])) {
        --cut;
    }
    while (cut > root && detail::IsSeparator(path[cut - 1])) {
        --cut;
    }
    return path.substr(0, cut);
}

bool IsFile(const std::wstring& path) {
    return CheckPath(
        path, [](const fs::path& p, std::error_code& ec) { return fs::is_regular_file(p, ec); });
}

bool IsDirectory(const std::wstring& path) {
    return CheckPath(
        path, [](const fs::path& p, std::error_code& ec) { return fs::is_directory(p, ec); });
}

bool CreateDirectories(const std::wstring& path) {
    return fs::create_directories(detail::ToFsPath(path));
}

uint32_t RemoveFile(const std::wstring& path) {
    SetLastError(0);
    if (!IsFile(path)) {
        return 0xFFFFFFFFu;
    }
    return DeleteFileW(path.c_str()) ? 0u : static_cast<uint32_t>(GetLastError());
}

bool RemoveDirTree(const std::wstring& path) {
    // "a/link/" would name the folder that the link points to: the entry is
    // "a/link", looked at as itself.
    std::wstring entry = path;
    const size_t root = RootLength(entry);
    while (entry.size() > root && detail::IsSeparator(entry.back())) {
        entry.pop_back();
    }
    if (entry.empty()) {
        return true;
    }
    try {
        const fs::path target = detail::ToFsPath(entry);
        std::error_code ec;
        // A link is no folder: neither it nor what it points to is removed.
        // remove_all removes the links inside as links.
        const fs::file_status status = fs::symlink_status(target, ec);
        if (status.type() == fs::file_type::not_found) {
            return true;
        }
        if (ec || status.type() != fs::file_type::directory) {
            return false;
        }
        fs::remove_all(target, ec);
        return !ec;
    } catch (const std::exception&) {
        return false;
    }
}

bool GetAvailableDiskSpace(const std::wstring& path, uint64_t& available) {
    if (path.empty()) {
        return false;
    }
    const fs::path target = detail::ToFsPath(path);
    if (!target.has_root_name() && !target.is_absolute()) {
        return false;
    }
    // The volume of the path itself: a folder may be the mount point of a
    // volume other than its drive's.
    std::wstring volume(32768, L'\0');
    if (!GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) {
        return false;
    }
    ULARGE_INTEGER free{};
    if (!GetDiskFreeSpaceExW(volume.c_str(), &free, nullptr, nullptr)) {
        return false;
    }
    available = free.QuadPart;
    return true;
}

bool WriteDataToFile(std::wstring path, const void* data, uint32_t size) {
    if (path.empty()) {
        return false;
    }
    const std::wstring folder = GetParentDir(path);
    if (!IsDirectory(folder)) {
        try {
            CreateDirectories(folder);  // a bare file name has no folder: it throws
        } catch (const std::exception&) {
            return false;
        }
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, data, size, &written, nullptr);
    CloseHandle(file);
    return wrote && written == size;
}

}  // namespace PULIB
