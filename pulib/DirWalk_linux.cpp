// PULIB's folder walk on POSIX: every entry is opened with openat relative
// to its folder's descriptor, folders with O_NOFOLLOW | O_DIRECTORY (a link
// fails with ELOOP and is taken as an entry), and removed with unlinkat
// relative to the same descriptor.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "pulib/DirWalk_p.h"
#include "pulib/PathText_p.h"
#include "pulib/StringUtil.h"

namespace PULIB::detail {

namespace {

// A folder opened as itself: never through a link, never a pipe or device.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// An open file descriptor, closed when the object goes.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_ = -1;
};

// A path cut into its steps: "/a//b/c/" => absolute, parents {"a", "b"},
// name "c"; "c" => relative, no parents, name "c".
struct SplitPath {
    bool absolute = false;
    std::vector<std::string> parents;
    std::string name;
};

// False for an empty path, a root, a zero character, and a last step of "."
// or "..", which names no entry of its own.
bool Split(const std::wstring& path, SplitPath& out) {
    if (path.empty() || path.find(L'\0') != std::wstring::npos) {
        return false;
    }
    out.absolute = IsSeparator(path[0]);
    for (const std::wstring& step : PathSteps(path, 0)) {
        out.parents.push_back(WStringToUtf8(step));
    }
    if (out.parents.empty()) {
        return false;
    }
    out.name = out.parents.back();
    out.parents.pop_back();
    return out.name != "." && out.name != "..";
}

// The folder that holds the entry: along the real path, every step opened
// relative to the one before it without following a link; as named, opened
// at once (its links followed). Invalid with errno set on failure.
Fd OpenParent(const SplitPath& split, WalkStart start) {
    if (start == WalkStart::AS_NAMED) {
        std::string parent = split.absolute ? "/" : "";
        for (const std::string& step : split.parents) {
            parent += step + "/";
        }
        return Fd(
            ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    if (!split.absolute) {
        errno = EINVAL;
        return Fd();
    }
    Fd folder(::open("/", kFolderFlags));
    for (const std::string& step : split.parents) {
        if (!folder.valid()) {
            break;
        }
        if (step == "." || step == "..") {
            errno = EINVAL;
            return Fd();
        }
        folder = Fd(::openat(folder.get(), step.c_str(), kFolderFlags));
    }
    return folder;
}

struct Entry {
    std::string name;
    unsigned char type;  // DT_DIR, DT_REG, ...; DT_UNKNOWN where the file system does not tell
};

// The entries of an open folder but "." and ".."; false when it cannot be
// read through.
bool ListEntries(int folder, std::vector<Entry>& entries) {
    // fdopendir takes the descriptor it is given: the walk keeps its own.
    const int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return false;
    }
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return false;
    }
    ::rewinddir(dir);
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            complete = errno == 0;
            break;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            entries.push_back({name, entry->d_type});
        }
    }
    ::closedir(dir);
    return complete;
}

// Walks a folder by its descriptor, and each folder in it by the descriptor
// that openat gave for it.
class Walker : public WalkTally {
public:
    using WalkTally::WalkTally;

    // Walks the open `folder`, named `path` for the keep test, `depth` folders
    // below the walk's own.
    void walk(int folder, const std::wstring& path, int depth) {
        std::vector<Entry> entries;
        if (!ListEntries(folder, entries)) {
            countFile();  // what it holds is unknown: it is not empty
            return;
        }
        for (const Entry& entry : entries) {
            if (done()) {
                return;
            }
            std::wstring childPath;
            if (asksPaths()) {
                childPath = path + kPreferredSeparator + Utf8ToWString(entry.name);
                if (keeps(childPath)) {
                    continue;
                }
            }
            if (entry.type == DT_DIR || entry.type == DT_UNKNOWN) {
                Fd child(::openat(folder, entry.name.c_str(), kFolderFlags));
                if (child.valid()) {
                    if (depth >= kMaxWalkDepth) {
                        countFile();
                        continue;
                    }
                    walk(child.get(), childPath, depth + 1);
                    child.reset();
                    if (removes()) {
                        // Only a folder left empty goes; one that was swapped
                        // for a link meanwhile is no folder and stays.
                        ::unlinkat(folder, entry.name.c_str(), AT_REMOVEDIR);
                    }
                    continue;
                }
                if (errno == ENOENT) {
                    continue;
                }
                // ELOOP or ENOTDIR: no folder (any more), taken as the entry
                // itself.
            }
            countFile();
            if (removes()) {
                // A folder put in its place meanwhile fails with EISDIR and stays.
                ::unlinkat(folder, entry.name.c_str(), 0);
            }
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
    const Fd parent = OpenParent(split, start);
    if (!parent.valid()) {
        result.missing = errno == ENOENT;
        return result;
    }
    Fd folder(::openat(parent.get(), split.name.c_str(), kFolderFlags));
    if (!folder.valid()) {
        result.missing = errno == ENOENT;
        return result;
    }
    result.opened = true;
    Walker walker(action, keep);
    walker.walk(folder.get(), WithoutTrailingSeparators(path), 0);
    folder.reset();
    result.files = walker.files();
    if (removeFolder) {
        result.removed = ::unlinkat(parent.get(), split.name.c_str(), AT_REMOVEDIR) == 0;
    }
    return result;
}

bool RemoveEntryAt(const std::wstring& path, bool folder) {
    SplitPath split;
    if (!Split(path, split)) {
        return false;
    }
    const Fd parent = OpenParent(split, WalkStart::REAL_PATH);
    // unlinkat without AT_REMOVEDIR refuses a folder (EISDIR); with it, it
    // refuses anything else (ENOTDIR) and a folder that is not empty.
    return parent.valid() &&
           ::unlinkat(parent.get(), split.name.c_str(), folder ? AT_REMOVEDIR : 0) == 0;
}

}  // namespace PULIB::detail
