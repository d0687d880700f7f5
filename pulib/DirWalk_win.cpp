// PULIB's folder walk on Windows. Every entry is opened as itself
// (FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link, junction or mount point is
// the reparse point, never its target) and judged by the attributes read
// from its own handle; a reparse point is removed as an entry and never
// entered. A folder is listed through its handle, and its entries are opened
// by the folder's final path (the long "\\\\?\\" form) and their names. A
// removal holds every folder from the walk's parent down open without
// FILE_SHARE_DELETE while it is below it, so nobody can rename or remove it
// meanwhile; each entry opened is also checked to be the child of the folder
// being walked (its final path), so that a rename above the walk is never
// followed.
#include <utility>
#include <vector>

#include "pulib/DirWalk_p.h"
#include "pulib/PathText_p.h"
#include "pulib/WindowsInclude.h"

namespace PULIB::detail {

namespace {

// A removal holds its folders without FILE_SHARE_DELETE: a folder held open
// cannot be renamed or removed. A walk that only looks shares everything, so
// that it never keeps a removal (the uninstaller's progress count runs beside
// its removal) from opening an entry for deletion.
constexpr DWORD kPinningShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kLookingShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kEntryAccess = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kRemoveAccess = DELETE;
constexpr size_t kListBufferBytes = 64 * 1024;

// An open handle, closed when the object goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    void reset() {
        if (valid()) {
            CloseHandle(handle_);
        }
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The share mode of a walk's handles.
DWORD ShareFor(bool removes) { return removes ? kPinningShare : kLookingShare; }

// Opens the entry at `path` itself, a reparse point as itself.
Handle OpenEntry(const std::wstring& path, DWORD access, DWORD share) {
    return Handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A folder to enter: a directory that is no reparse point.
bool IsFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// The attributes of the entry that the handle holds.
bool ReadAttributes(HANDLE entry, DWORD& attributes) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &info, sizeof(info))) {
        return false;
    }
    attributes = info.FileAttributes;
    return true;
}

// The path of the entry that the handle holds, as the file system names it
// ("\\\\?\\C:\\Games\\a"); empty on failure.
std::wstring FinalPath(HANDLE entry) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFinalPathNameByHandleW(entry, path.data(), static_cast<DWORD>(path.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return std::wstring();
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.assign(length, L'\0');  // the room it needs, the terminator included
    }
    return std::wstring();
}

// The path of the entry `name` in the folder at `folder`: "\\\\?\\C:\\a" and
// "b" => "\\\\?\\C:\\a\\b"; "\\\\?\\C:\\" and "b" => "\\\\?\\C:\\b".
std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty() || folder.back() == L'\\') {
        return folder + name;
    }
    return folder + L'\\' + name;
}

// Whether `child` holds the entry `name` of the folder whose final path is
// `folder` (letter case ignored): an entry opened by a path is the one the
// walk meant only when nothing above it was renamed meanwhile.
bool IsChildOf(HANDLE child, const std::wstring& folder, const std::wstring& name) {
    if (folder.empty()) {
        return false;
    }
    const std::wstring expected = Join(folder, name);
    const std::wstring actual = FinalPath(child);
    return !actual.empty() &&
           CompareStringOrdinal(actual.c_str(), static_cast<int>(actual.size()), expected.c_str(),
                                static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

// Marks the entry that the handle holds for removal when its last handle
// closes; a folder that is not empty refuses.
bool MarkForRemoval(HANDLE entry) {
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = TRUE;
    return SetFileInformationByHandle(entry, FileDispositionInfo, &info, sizeof(info)) != FALSE;
}

struct Entry {
    std::wstring name;
    DWORD attributes;  // as listed: a hint, judged again from the entry's own handle
};

// The entries of an open folder but "." and "..", read through its handle;
// false when it cannot be read through.
bool ListEntries(HANDLE folder, std::vector<Entry>& entries) {
    // LONGLONG elements align the records as the system writes them.
    std::vector<LONGLONG> buffer(kListBufferBytes / sizeof(LONGLONG));
    FILE_INFO_BY_HANDLE_CLASS request = FileFullDirectoryRestartInfo;
    for (;;) {
        if (!GetFileInformationByHandleEx(folder, request, buffer.data(),
                                          static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
            return GetLastError() == ERROR_NO_MORE_FILES;
        }
        request = FileFullDirectoryInfo;
        const auto* record = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const auto* info = reinterpret_cast<const FILE_FULL_DIR_INFO*>(record);
            std::wstring name(info->FileName, info->FileNameLength / sizeof(WCHAR));
            if (name != L"." && name != L"..") {
                entries.push_back({std::move(name), info->FileAttributes});
            }
            if (info->NextEntryOffset == 0) {
                break;
            }
            record += info->NextEntryOffset;
        }
    }
}

// A path cut into its steps: "C:\\a\\b\\" => root "C:\\", parents {"a"},
// name "b"; "\\\\srv\\share\\a" => root "\\\\srv\\share\\", no parents, name
// "a"; "a\\b" => no root, parents {"a"}, name "b".
struct SplitPath {
    std::wstring root;
    std::vector<std::wstring> parents;
    std::wstring name;
};

// The root of the path and where its steps begin: "C:\\a" => "C:\\", 3.
std::wstring RootOf(const std::wstring& path, size_t& next) {
    next = 0;
    if (path.size() >= 3 && path[1] == L':' && IsSeparator(path[2])) {
        next = 3;
        return path.substr(0, 2) + L'\\';
    }
    if (path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        // "\\\\server\\share\\": two names after the two separators.
        size_t end = 2;
        for (int part = 0; part < 2; ++part) {
            while (end < path.size() && !IsSeparator(path[end])) {
                ++end;
            }
            if (part == 0 && end < path.size()) {
                ++end;
            }
        }
        next = end;
        return L"\\\\" + path.substr(2, end - 2) + L'\\';
    }
    return std::wstring();
}

// False for an empty path, a root, a zero character, and a last step of "."
// or "..".
bool Split(const std::wstring& path, SplitPath& out) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos) {
        return false;
    }
    size_t start = 0;
    out.root = RootOf(path, start);
    out.parents = PathSteps(path, start);
    if (out.parents.empty()) {
        return false;
    }
    out.name = out.parents.back();
    out.parents.pop_back();
    return out.name != L"." && out.name != L"..";
}

// The folders from the walk's start down to the entry's parent, each held
// open, and the parent's final path ("\\\\?\\C:\\a"): the entries below are
// opened by final path and name, in the long form that has no length limit.
struct ParentChain {
    std::vector<Handle> folders;
    std::wstring finalPath;
    bool missing = false;
};

// Opens the parent of `split`: as named (its links followed), or from the
// root down, every step a folder that is no reparse point and the child of
// the one before it. `chain.folders` is empty on failure.
ParentChain OpenParent(const SplitPath& split, WalkStart start, DWORD share) {
    ParentChain chain;
    std::wstring first = split.root;
    if (start == WalkStart::AS_NAMED) {
        for (const std::wstring& step : split.parents) {
            first += step + L'\\';
        }
        if (first.empty()) {
            first = L".\\";
        }
    } else if (first.empty()) {
        return chain;
    }
    Handle folder(CreateFileW(first.c_str(), kFolderAccess, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.valid()) {
        chain.missing = IsMissing(GetLastError());
        return chain;
    }
    std::wstring finalPath = FinalPath(folder.get());
    std::vector<Handle> folders;
    folders.push_back(std::move(folder));
    if (start == WalkStart::REAL_PATH) {
        for (const std::wstring& step : split.parents) {
            if (step == L"." || step == L"..") {
                return chain;
            }
            Handle next = OpenEntry(Join(finalPath, step), kFolderAccess, share);
            if (!next.valid()) {
                chain.missing = IsMissing(GetLastError());
                return chain;
            }
            DWORD attributes = 0;
            if (!ReadAttributes(next.get(), attributes) || !IsFolder(attributes) ||
                !IsChildOf(next.get(), finalPath, step)) {
                return chain;
            }
            finalPath = FinalPath(next.get());
            folders.push_back(std::move(next));
        }
    }
    if (!finalPath.empty()) {
        chain.finalPath = std::move(finalPath);
        chain.folders = std::move(folders);
    }
    return chain;
}

// Walks a folder by its handle, each entry opened as itself below it.
class Walker : public WalkTally {
public:
    using WalkTally::WalkTally;

    // Walks the open `folder`, named `path` for the keep test and
    // `finalPath` by the file system, `depth` folders below the walk's own.
    void walk(HANDLE folder, const std::wstring& path, const std::wstring& finalPath, int depth) {
        std::vector<Entry> entries;
        if (!ListEntries(folder, entries)) {
            countFile();  // what it holds is unknown: it is not empty
            return;
        }
        for (const Entry& entry : entries) {
            if (done()) {
                return;
            }
            const std::wstring childPath = path + L'\\' + entry.name;
            if (keeps(childPath)) {
                continue;
            }
            const std::wstring openPath = Join(finalPath, entry.name);
            if (!IsFolder(entry.attributes)) {
                countFile();
                if (removes()) {
                    removeListedEntry(openPath, finalPath, entry.name);
                }
                continue;
            }
            if (depth >= kMaxWalkDepth) {
                countFile();
                continue;
            }
            Handle child = OpenEntry(openPath, kFolderAccess | (removes() ? kRemoveAccess : 0),
                                     ShareFor(removes()));
            if (!child.valid()) {
                if (!IsMissing(GetLastError())) {
                    countFile();  // in use or out of reach: it stays
                }
                continue;
            }
            DWORD attributes = 0;
            if (!ReadAttributes(child.get(), attributes) ||
                !IsChildOf(child.get(), finalPath, entry.name)) {
                countFile();
                continue;
            }
            if (!IsFolder(attributes)) {
                // Swapped for a link since the listing: the link goes, not
                // what it points to.
                countFile();
                if (removes()) {
                    MarkForRemoval(child.get());
                }
                continue;
            }
            walk(child.get(), childPath, FinalPath(child.get()), depth + 1);
            if (removes()) {
                MarkForRemoval(child.get());  // refused while anything is left in it
            }
        }
    }

private:
    // Removes an entry that was listed as no folder, when it still is none.
    static void removeListedEntry(const std::wstring& path, const std::wstring& folder,
                                  const std::wstring& name) {
        Handle entry = OpenEntry(path, kEntryAccess | kRemoveAccess, kPinningShare);
        DWORD attributes = 0;
        if (entry.valid() && ReadAttributes(entry.get(), attributes) && !IsFolder(attributes) &&
            IsChildOf(entry.get(), folder, name)) {
            MarkForRemoval(entry.get());
        }
    }
};

}  // namespace

WalkResult WalkDirTree(const std::wstring& path, WalkStart start, WalkAction action,
                       const KeepTest& keep, bool removeFolder) {
    WalkResult result;
    SplitPath split;
    if (!Split(path, split)) {
        return result;
    }
    const bool removes = action == WalkAction::REMOVE || removeFolder;
    const ParentChain parent = OpenParent(split, start, ShareFor(removes));
    if (parent.folders.empty()) {
        result.missing = parent.missing;
        return result;
    }
    Handle folder =
        OpenEntry(Join(parent.finalPath, split.name),
                  kFolderAccess | (removeFolder ? kRemoveAccess : 0), ShareFor(removes));
    if (!folder.valid()) {
        result.missing = IsMissing(GetLastError());
        return result;
    }
    DWORD attributes = 0;
    if (!ReadAttributes(folder.get(), attributes) || !IsFolder(attributes) ||
        !IsChildOf(folder.get(), parent.finalPath, split.name)) {
        return result;
    }
    result.opened = true;
    Walker walker(action, keep);
    walker.walk(folder.get(), WithoutTrailingSeparators(path), FinalPath(folder.get()), 0);
    result.files = walker.files();
    if (removeFolder) {
        result.removed = MarkForRemoval(folder.get());
    }
    return result;
}

bool RemoveEntryAt(const std::wstring& path, bool folder) {
    SplitPath split;
    if (!Split(path, split)) {
        return false;
    }
    const ParentChain parent = OpenParent(split, WalkStart::REAL_PATH, kPinningShare);
    if (parent.folders.empty()) {
        return false;
    }
    Handle entry =
        OpenEntry(Join(parent.finalPath, split.name), kEntryAccess | kRemoveAccess, kPinningShare);
    DWORD attributes = 0;
    return entry.valid() && ReadAttributes(entry.get(), attributes) &&
           IsFolder(attributes) == folder && IsChildOf(entry.get(), parent.finalPath, split.name) &&
           MarkForRemoval(entry.get());
}

}  // namespace PULIB::detail
