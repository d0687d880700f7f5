// The folder walk beneath PULIB's removal and counting functions, one whole
// file per platform (DirWalk_linux.cpp, DirWalk_win.cpp). Every entry is
// reached through the open handle of its folder, so a walk never leaves the
// tree it started in. None logs; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pulib/FileUtil.h"

namespace PULIB::detail {

// How a walk reaches its folder.
enum class WalkStart {
    REAL_PATH,  // every step from the root opened without following a link
    AS_NAMED,   // the parent as named (its links followed once), the folder itself not followed
};

// What a walk does with the entries it meets (those that keep does not keep).
enum class WalkAction {
    COUNT,      // counts the files
    FIND_FILE,  // stops at the first file
    REMOVE,     // removes files and links, and the folders that it leaves empty
};

struct WalkResult {
    bool opened = false;   // the folder was opened as a folder and walked
    bool missing = false;  // nothing at the path, or a folder above it is missing
    int64_t files = 0;     // the files met (all of them, but for FIND_FILE)
    bool removed = false;  // removeFolder: the folder itself is gone
};

// The steps of `path` after its first `from` characters, empty ones left
// out: "/a//b/", 0 => {"a", "b"}; "C:\\x\\y", 3 => {"x", "y"}.
[[nodiscard]] std::vector<std::wstring> PathSteps(const std::wstring& path, size_t from);

// The path without the separators after it: "/a/b//" => "/a/b", "/" => "/".
[[nodiscard]] std::wstring WithoutTrailingSeparators(std::wstring path);

// What a walk has met so far, shared by the platforms' walkers: the files
// counted, and whether a FIND_FILE walk may stop.
class WalkTally {
public:
    WalkTally(WalkAction action, const KeepTest& keep) : action_(action), keep_(keep) {}
    WalkTally(const WalkTally&) = delete;
    WalkTally& operator=(const WalkTally&) = delete;

    // Whether paths are wanted at all: a walk without a keep test builds none.
    bool asksPaths() const { return static_cast<bool>(keep_); }
    bool keeps(const std::wstring& path) const { return keep_ && keep_(path); }
    bool removes() const { return action_ == WalkAction::REMOVE; }
    bool done() const { return done_; }
    int64_t files() const { return files_; }
    void countFile() {
        ++files_;
        if (action_ == WalkAction::FIND_FILE) {
            done_ = true;
        }
    }

private:
    const WalkAction action_;
    const KeepTest& keep_;  // the caller's, for the walk
    int64_t files_ = 0;
    bool done_ = false;
};

// Walks the folder at `path` (separators after it ignored) as `action` says,
// then, with `removeFolder`, removes the folder itself when it is empty. A
// root, a path with a zero character and, for REAL_PATH, a relative path or
// one with a "." or ".." step are refused: nothing is opened.
[[nodiscard]] WalkResult WalkDirTree(const std::wstring& path, WalkStart start, WalkAction action,
                                     const KeepTest& keep, bool removeFolder);

// Removes the entry at `path` itself, its parent reached along its real
// path: with `folder`, only a folder that is empty; otherwise only an entry
// that is no folder. True when it was removed.
[[nodiscard]] bool RemoveEntryAt(const std::wstring& path, bool folder);

}  // namespace PULIB::detail
