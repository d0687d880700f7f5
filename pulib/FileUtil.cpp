/*
 * Implements PULIB's path text and file-system functions. Plain string helpers split, collapse and
 * trim separators, and the rest go through std::filesystem (with paths converted through UTF-8),
 * the Windows API or the shared directory walker. The four walk-based functions differ only in the
 * start mode, action, keep test and flag they pass to detail::WalkDirTree, and in which field of
 * its result they return. IsFile and IsDirectory share CheckPath, which turns an empty path, an
 * error code or an exception into false. WriteDataToFile builds on GetParentDir, IsDirectory and
 * CreateDirectories before it writes.
 */
#include "pulib/FileUtil.h"

#include <cwchar>
#include <filesystem>
#include <system_error>
#include <vector>

#include "pulib/DirWalk_p.h"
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

// Splits the text from offset `from` on either separator and skips empty steps: "/a//b/" from 0
// gives {"a", "b"}.
std::vector<std::wstring> PathSteps(const std::wstring& path, size_t from) {
    std::vector<std::wstring> steps;
    size_t start = from;
    while (start < path.size()) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) {
            ++end;
        }
        if (end > start) {
            steps.push_back(path.substr(start, end - start));
        }
        // When end == size() this goes past the end, and the loop test then stops it.
        start = end + 1;
    }
    return steps;
}

std::wstring WithoutTrailingSeparators(std::wstring path) {
    // At least one character is kept, so "/" stays "/" and "///" becomes "/", while "a/b//"
    // becomes "a/b".
    while (path.size() > 1 && IsSeparator(path.back())) {
        path.pop_back();
    }
    return path;
}

}  // namespace detail

namespace {

// The longest file or folder name that Windows takes.
constexpr size_t kMaxNameLength = 255;
// The characters that Windows refuses in a name, besides the control ones
// (the zero ends the list).
constexpr wchar_t kRefusedInNames[] = L"<>:\"|?*/\\";
// The device names that Windows takes for the device whatever the folder.
constexpr const wchar_t* kDeviceNames[] = {
    L"con",  L"prn",  L"aux",  L"nul",  L"com1", L"com2", L"com3", L"com4",
    L"com5", L"com6", L"com7", L"com8", L"com9", L"lpt1", L"lpt2", L"lpt3",
    L"lpt4", L"lpt5", L"lpt6", L"lpt7", L"lpt8", L"lpt9",
};

// The length of the root: "C:" or "\\\\server" (root name), then a run of
// separators (root directory). "C:\\a" => 3, "/a" => 1, "a" => 0.
size_t RootLength(const std::wstring& path) {
    size_t length = 0;
    if (path.size() >= 2 && path[1] == L':' &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'))) {
        // Only an ASCII letter followed by a colon is a drive, so "1:" has no root name.
        length = 2;
    } else if (path.size() > 2 && detail::IsSeparator(path[0]) && detail::IsSeparator(path[1]) &&
               !detail::IsSeparator(path[2])) {
        // A UNC root name needs exactly two separators and then a non-separator. "\\\\srv\\share"
        // stops at 5 here and reaches 6 after the separator loop; "///a" is no UNC name and gives
        // 3.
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

// Uses the error_code form of a std::filesystem predicate, and the answer counts only when ec
// stays clear. Any std::exception thrown while the path is built or checked also gives false.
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
    // Normalization leaves at most one final separator. Dropping it makes "C:/a/b/" give "C:/a/"
    // rather than itself.
    if (!parent.empty() && parent.back() == detail::kPreferredSeparator) {
        parent.pop_back();
    }
    const size_t last = parent.rfind(detail::kPreferredSeparator);
    // The separator is kept in the result. A path with none gives an empty string, and so does
    // "/", which is empty once trimmed.
    return last == std::wstring::npos ? std::wstring() : parent.substr(0, last + 1);
}

std::wstring GetParentPath(const std::wstring& path) {
    const size_t root = RootLength(path);
    // A root, or an empty path (root length 0 equals size 0), is its own parent.
    if (root == path.size()) {
        return path;
    }
    size_t cut = path.size();
    // First strips the last name, then the separators before it, never cutting into the root.
    // "/a//b" gives "/a", and "c:\\b.exe" stops at 3, giving "c:\\". A trailing separator counts
    // as an empty last name, so "/a/b/" gives "/a/b".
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
    // No error_code overload is used, so a failure throws fs::filesystem_error; WriteDataToFile
    // catches it.
    return fs::create_directories(detail::ToFsPath(path));
}

uint32_t RemoveFile(const std::wstring& path) {
    SetLastError(0);
    if (!IsFile(path)) {
        // The all-ones value marks a path that is no regular file, such as a folder or a missing
        // or empty path. Nothing is deleted then.
        return 0xFFFFFFFFu;
    }
    // DeleteFileW gets the wide path as given; zero means success.
    return DeleteFileW(path.c_str()) ? 0u : static_cast<uint32_t>(GetLastError());
}

bool RemoveDirTree(const std::wstring& path) {
    if (path.empty()) {
        // An empty path counts as nothing to remove.
        return true;
    }
    const detail::WalkResult result = detail::WalkDirTree(
        path, detail::WalkStart::AS_NAMED, detail::WalkAction::REMOVE, KeepTest(), true);
    // Both a tree that was not there and one the walk removed count as success.
    return result.missing || result.removed;
}

// The flag only says the folder was opened and walked; entries that could not be removed do not
// show in it.
bool RemoveDirContents(const std::wstring& folder, const KeepTest& keep) {
    return detail::WalkDirTree(folder, detail::WalkStart::REAL_PATH, detail::WalkAction::REMOVE,
                               keep, false)
        .opened;
}

int64_t CountDirFiles(const std::wstring& folder, const KeepTest& keep) {
    return detail::WalkDirTree(folder, detail::WalkStart::REAL_PATH, detail::WalkAction::COUNT,
                               keep, false)
        .files;
}

// The walk's file count decides the answer: any count above zero means something other than a
// folder was found.
bool HasFiles(const std::wstring& folder) {
    return detail::WalkDirTree(folder, detail::WalkStart::REAL_PATH, detail::WalkAction::FIND_FILE,
                               KeepTest(), false)
               .files > 0;
}

// RemoveEmptyDir and RemoveEntry share RemoveEntryAt, and the flag selects the folder case.
bool RemoveEmptyDir(const std::wstring& path) { return detail::RemoveEntryAt(path, true); }

bool RemoveEntry(const std::wstring& path) { return detail::RemoveEntryAt(path, false); }

bool IsPlainName(const std::wstring& name) {
    // The length is counted in wchar_t units.
    if (name.empty() || name.size() > kMaxNameLength || name == L"." || name == L"..") {
        return false;
    }
    for (wchar_t c : name) {
        // kRefusedInNames ends with its zero, which wcschr would match for c == 0, but the c <
        // 0x20 test refuses zero first.
        if (c < 0x20 || std::wcschr(kRefusedInNames, c) != nullptr) {
            return false;
        }
    }
    if (name.back() == L'.' || name.back() == L' ') {
        return false;
    }
    // A device name, with or without an extension: "NUL", "nul.txt", "com1.log".
    const std::wstring stem = ToLower(name.substr(0, name.find(L'.')));
    for (const wchar_t* device : kDeviceNames) {
        if (stem == device) {
            return false;
        }
    }
    return true;
}

bool GetAvailableDiskSpace(const std::wstring& path, uint64_t& available) {
    if (path.empty()) {
        return false;
    }
    const fs::path target = detail::ToFsPath(path);
    // A path with a root name passes even when it is not absolute, as "C:x" does; "a\\b" is
    // refused.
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
    // The first output receives the bytes available to the calling user; the total and total-free
    // counts are not asked for.
    if (!GetDiskFreeSpaceExW(volume.c_str(), &free, nullptr, nullptr)) {
        return false;
    }
    // Written only here, so `available` is untouched on every false return.
    available = free.QuadPart;
    return true;
}

bool WriteDataToFile(std::wstring path, const void* data, uint32_t size) {
    if (path.empty()) {
        return false;
    }
    // For a bare file name GetParentDir gives "", IsDirectory("") is false and
    // CreateDirectories("") throws, so the catch returns false.
    const std::wstring folder = GetParentDir(path);
    if (!IsDirectory(folder)) {
        try {
            CreateDirectories(folder);  // a bare file name has no folder: it throws
        } catch (const std::exception&) {
            return false;
        }
    }
    // CREATE_ALWAYS truncates an existing file. Others may read it while it is open, but not write
    // to it.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const BOOL wrote = WriteFile(file, data, size, &written, nullptr);
    // The handle is closed on both outcomes before the result is judged.
    CloseHandle(file);
    // A short write counts as a failure even when WriteFile succeeded, and the partly written file
    // stays.
    return wrote && written == size;
}

}  // namespace PULIB
