// A file system that changes under a walk: folders swapped for links to a
// victim folder while the walk runs, for the tests that show a removal never
// leaves the tree it started in. Everything happens below folders that the
// test names (its own temporary folder).
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "halvorin_test/TempDir.h"

namespace halvorin_test {

// `count` folders "d000", "d001", ... below `tree`, each with `files` files
// "f0", "f1", ...; their paths in name order.
inline std::vector<std::filesystem::path> LayOutFolders(const std::filesystem::path& tree,
                                                        int count, int files) {
    std::vector<std::filesystem::path> folders;
    for (int i = 0; i < count; ++i) {
        std::string name = std::to_string(i);
        name = "d" + std::string(name.size() < 3 ? 3 - name.size() : 0, '0') + name;
        const std::filesystem::path folder = tree / name;
        for (int f = 0; f < files; ++f) {
            WriteFile(folder / ("f" + std::to_string(f)), "x");
        }
        folders.push_back(folder);
    }
    return folders;
}

// Whether the folder still holds the `files` files of LayOutFolders.
inline bool HoldsAllFiles(const std::filesystem::path& folder, int files) {
    for (int f = 0; f < files; ++f) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(
                std::filesystem::symlink_status(folder / ("f" + std::to_string(f)), ec))) {
            return false;
        }
    }
    return true;
}

// Swaps folders for links on a thread of its own: once the walk has begun
// (one of `folders` has lost a file or is gone), every folder that is still
// whole is renamed into `moved` (outside the walk) and a link to `victim`
// takes its name, the last folders first, so that a walk which decided that
// an entry is a folder and opens it again by its path meets the link. Gives
// up at the deadline (when no walk begins). The thread ends by join() or
// with the object.
class LinkSwapper {
public:
    LinkSwapper(std::vector<std::filesystem::path> folders, int files, std::filesystem::path victim,
                std::filesystem::path moved,
                std::chrono::milliseconds deadline = std::chrono::seconds(20))
        : folders_(std::move(folders)),
          files_(files),
          victim_(std::move(victim)),
          moved_(std::move(moved)),
          thread_([this, deadline] { run(std::chrono::steady_clock::now() + deadline); }) {}
    ~LinkSwapper() { join(); }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    // Waits for the swaps to end; how many folders became links.
    int join() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        return swapped_;
    }

private:
    void run(std::chrono::steady_clock::time_point deadline) {
        std::error_code ec;
        std::filesystem::create_directories(moved_, ec);
        // Waiting for the walk until it has begun or the test no longer waits.
        bool begun = false;
        while (!begun && std::chrono::steady_clock::now() < deadline) {
            for (const std::filesystem::path& folder : folders_) {
                if (!HoldsAllFiles(folder, files_)) {
                    begun = true;
                    break;
                }
            }
            if (!begun && stop_) {
                return;
            }
        }
        for (auto it = folders_.rbegin(); begun && it != folders_.rend(); ++it) {
            if (!HoldsAllFiles(*it, files_)) {
                continue;  // the walk is there or has been
            }
            std::filesystem::rename(*it, moved_ / it->filename(), ec);
            if (!ec) {
                std::filesystem::create_directory_symlink(victim_, *it, ec);
                swapped_ += ec ? 0 : 1;
            }
        }
    }

    const std::vector<std::filesystem::path> folders_;
    const int files_;
    const std::filesystem::path victim_;
    const std::filesystem::path moved_;
    std::atomic<bool> stop_{false};
    std::atomic<int> swapped_{0};
    std::thread thread_;
};

}  // namespace halvorin_test
