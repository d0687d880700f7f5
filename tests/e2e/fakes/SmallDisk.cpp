/*
 * Mounts a tmpfs of the given size on the folder, fills it with one file written block by block
 * until the disk refuses more, and remounts it with a new size in place so its files stay; the
 * destructor detaches the mount.
 */
#include "SmallDisk.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace halvorin_fakes {

namespace {

std::string MountOptions(int64_t bytes) { return "size=" + std::to_string(bytes) + ",mode=0755"; }

}  // namespace

SmallDisk::SmallDisk(const std::filesystem::path& folder, int64_t bytes) : folder_(folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    mounted_ = ::mount("halvorin-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                       MountOptions(bytes).c_str()) == 0;
    if (!mounted_) {
        error_ = std::strerror(errno);
    }
}

SmallDisk::~SmallDisk() {
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}

bool SmallDisk::fill() {
    FILE* filler = std::fopen((folder_ / ".filler").c_str(), "wb");
    if (filler == nullptr) {
        return false;
    }
    const std::string block(4096, 'x');
    // Flushing after each block pushes it into tmpfs at once, so a full disk shows as a failed
    // flush instead of waiting in stdio's buffer; the loop ends at the first short write or failed
    // flush.
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
           std::fflush(filler) == 0) {
    }
    std::fclose(filler);
    return true;
}

bool SmallDisk::grow(int64_t bytes) {
    // MS_REMOUNT resizes the tmpfs already mounted on the folder, so what fill() wrote is kept.
    return ::mount("halvorin-test", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                   MountOptions(bytes).c_str()) == 0;
}

}  // namespace halvorin_fakes
