// The disk statistics behind the stand-in's performance counters (<pdh.h>).
#pragma once

#include <filesystem>

namespace standin {

// --- for tests -------------------------------------------------------------

// Reads the disk statistics from path (in the format of /proc/diskstats, every
// line a disk) instead of /proc/diskstats; an empty path restores it.
void SetDiskStatsPathForTesting(const std::filesystem::path& path);

}  // namespace standin
