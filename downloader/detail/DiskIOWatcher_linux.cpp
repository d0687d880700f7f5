// The block device that holds a path names its disk's counter instance
// ("0 vda:"): the disk itself, or the disk of the partition.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "downloader/detail/DiskIOWatcher.h"
#include "pulib/WindowsInclude.h"

namespace DOWNLOADER {

namespace {

constexpr char kBlockDeviceFolder[] = "/sys/dev/block";

std::mutex& blockDeviceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& blockDeviceFolderForTesting() {
    static std::string folder;
    return folder;
}

std::filesystem::path blockDeviceFolder() {
    std::lock_guard<std::mutex> lock(blockDeviceMutex());
    const std::string& folder = blockDeviceFolderForTesting();
    return std::filesystem::path(folder.empty() ? kBlockDeviceFolder : folder);
}

std::string utf8Of(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(size) - 1);
    return utf8;
}

}  // namespace

void SetBlockDeviceFolderForTesting(const std::string& folder) {
    std::lock_guard<std::mutex> lock(blockDeviceMutex());
    blockDeviceFolderForTesting() = folder;
}

// "/home/user/file" on /dev/sda2 => "sda:"; a path on no block device (tmpfs,
// overlay, a network file system, whose devices the block devices do not
// list) => itself.
std::wstring diskTextOf(const std::wstring& path) {
    namespace fs = std::filesystem;
    // The target need not exist yet: its nearest existing folder tells.
    fs::path existing = utf8Of(path);
    struct stat info {};
    while (!existing.empty() && ::stat(existing.c_str(), &info) != 0) {
        if (existing == existing.parent_path()) {
            return path;
        }
        existing = existing.parent_path();
    }
    if (existing.empty()) {
        return path;
    }
    const fs::path device = blockDeviceFolder() / (std::to_string(major(info.st_dev)) + ":" +
                                                   std::to_string(minor(info.st_dev)));
    std::error_code error;
    fs::path node = fs::canonical(device, error);
    if (error) {
        return path;
    }
    if (fs::exists(node / "partition", error)) {
        node = node.parent_path();
    }
    return node.filename().wstring() + L":";
}

}  // namespace DOWNLOADER
