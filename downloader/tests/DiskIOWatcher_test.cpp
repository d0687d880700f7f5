#include "downloader/detail/DiskIOWatcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "DownloaderTestSupport.h"
#include "downloader/detail/FileUtil.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/Wait.h"
#include "pulib/WindowsInclude.h"
#include "standin/diskstats.h"
// After the Windows header, as on Windows.
#include <pdh.h>
#include <pdhmsg.h>

namespace {

using namespace DOWNLOADER;
using halvorin_test::WaitFor;
using halvorin_test::WriteFile;

// Disk statistics read from a file of the test, in /proc/diskstats' format.
class SeededDisks {
public:
    SeededDisks() { standin::SetDiskStatsPathForTesting(dir_ / "diskstats"); }
    ~SeededDisks() { standin::SetDiskStatsPathForTesting({}); }

    // Each disk with its busy milliseconds. The file is replaced whole, as a
    // watcher may read it meanwhile and /proc/diskstats is never half written.
    void write(const std::vector<std::pair<std::string, long long>>& disks) {
        std::string text;
        for (const auto& [name, busyMs] : disks) {
            text += "   8       0 " + name + " 10 0 80 5 20 0 160 7 0 " +
                    std::to_string(busyMs) + " 12 0 0 0 0\n";
        }
        ASSERT_TRUE(WriteFile(dir_ / "diskstats.new", text));
        std::error_code error;
        std::filesystem::rename(dir_ / "diskstats.new", dir_ / "diskstats", error);
        ASSERT_FALSE(error) << error.message();
    }

private:
    halvorin_test::TempDir dir_{"diskstats"};
};

TEST(DiskCountersTest, BusyShareOfADisk) {
    SeededDisks disks;
    disks.write({{"vda", 500}, {"sdb", 1000}});

    DWORD counterLength = 0;
    DWORD instanceLength = 0;
    ASSERT_EQ(PdhEnumObjectItemsW(nullptr, nullptr, L"PhysicalDisk", nullptr, &counterLength,
                                  nullptr, &instanceLength, PERF_DETAIL_WIZARD, 0),
              static_cast<PDH_STATUS>(PDH_MORE_DATA));
    std::vector<WCHAR> counters(counterLength);
    std::vector<WCHAR> instances(instanceLength);
    ASSERT_EQ(PdhEnumObjectItemsW(nullptr, nullptr, L"PhysicalDisk", counters.data(),
                                  &counterLength, instances.data(), &instanceLength,
                                  PERF_DETAIL_WIZARD, 0),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(instances.data(), instances.size()),
              std::wstring(L"0 vda:\0" L"1 sdb:\0\0", 15));
    EXPECT_EQ(std::wstring(counters.data()), L"% Disk Time");

    PDH_HQUERY query = nullptr;
    ASSERT_EQ(PdhOpenQueryW(nullptr, 0, &query), ERROR_SUCCESS);
    PDH_HCOUNTER counter = nullptr;
    EXPECT_EQ(PdhAddCounterW(query, L"\\PhysicalDisk(2 sdc:)\\% Disk Time", 0, &counter),
              static_cast<PDH_STATUS>(PDH_CSTATUS_NO_INSTANCE));
    EXPECT_EQ(PdhAddCounterW(query, L"\\PhysicalDisk(1 sdb:)\\Disk Reads/sec", 0, &counter),
              static_cast<PDH_STATUS>(PDH_CSTATUS_BAD_COUNTERNAME));
    ASSERT_EQ(PdhAddCounterW(query, L"\\PhysicalDisk(1 sdb:)\\% Disk Time", 0, &counter),
              ERROR_SUCCESS);

    PDH_FMT_COUNTERVALUE value{};
    ASSERT_EQ(PdhCollectQueryData(query), ERROR_SUCCESS);
    const auto firstCollection = std::chrono::steady_clock::now();
    // A rate needs two collections.
    EXPECT_EQ(PdhGetFormattedCounterValue(counter, PDH_FMT_DOUBLE, nullptr, &value),
              static_cast<PDH_STATUS>(PDH_INVALID_DATA));
    EXPECT_EQ(value.CStatus, PDH_CSTATUS_INVALID_DATA);

    // Far more busy time than time passed: saturated.
    disks.write({{"vda", 500}, {"sdb", 100000000}});
    ASSERT_TRUE(WaitFor([&] { return std::chrono::steady_clock::now() > firstCollection; }));
    ASSERT_EQ(PdhCollectQueryData(query), ERROR_SUCCESS);
    ASSERT_EQ(PdhGetFormattedCounterValue(counter, PDH_FMT_DOUBLE, nullptr, &value),
              ERROR_SUCCESS);
    EXPECT_EQ(value.CStatus, PDH_CSTATUS_VALID_DATA);
    EXPECT_EQ(value.doubleValue, 100.0);

    // No busy time since: idle (once some time has passed between the two).
    ASSERT_TRUE(WaitFor([&] {
        PdhCollectQueryData(query);
        return PdhGetFormattedCounterValue(counter, PDH_FMT_DOUBLE, nullptr, &value) ==
               ERROR_SUCCESS;
    }));
    EXPECT_EQ(value.doubleValue, 0.0);

    EXPECT_EQ(PdhCloseQuery(query), ERROR_SUCCESS);
    EXPECT_EQ(PdhCollectQueryData(query), static_cast<PDH_STATUS>(PDH_INVALID_HANDLE));
}

TEST(DiskIOWatcherTest, PathOnNoDiskTakesNoSamples) {
    SeededDisks disks;
    disks.write({{"vda", 0}});
    DownloadContext context;
    context.diskBusyPercent = 42.0;
    DiskIOWatcher watcher(&context, L"\\\\server\\share\\file.bin", 10);
    EXPECT_EQ(watcher.diskInstance(), L"");
    watcher.start();
    watcher.join();
    EXPECT_EQ(context.diskBusyPercent.load(), 42.0);
}

// The block devices of the test (in /sys/dev/block's layout) instead of the
// machine's: the device of every path in the test folder is partition 2 of
// the disk "vdz" or, with whole, the disk "vdy" itself.
class SeededBlockDevices {
public:
    explicit SeededBlockDevices(const std::filesystem::path& folder, bool whole) {
        struct stat status {};
        EXPECT_EQ(::stat(folder.c_str(), &status), 0);
        const std::filesystem::path node = whole ? dir_ / "devices/vdy" : dir_ / "devices/vdz/vdz2";
        std::filesystem::create_directories(node);
        if (!whole) {
            EXPECT_TRUE(WriteFile(node / "partition", "2\n"));
        }
        std::filesystem::create_symlink(node, dir_ / (std::to_string(major(status.st_dev)) + ":" +
                                                      std::to_string(minor(status.st_dev))));
        SetBlockDeviceFolderForTesting(dir_.path().string());
    }
    ~SeededBlockDevices() { SetBlockDeviceFolderForTesting({}); }

private:
    halvorin_test::TempDir dir_{"block-devices"};
};

TEST(DiskIOWatcherTest, FindsTheDiskOfAPath) {
    halvorin_test::TempDir dir;
    const std::wstring target = utf8ToWide((dir / "file.bin").string());
    {
        SeededBlockDevices devices(dir.path(), false);
        EXPECT_EQ(diskTextOf(target), L"vdz:");
        // A target that is not there yet: its folder tells.
        EXPECT_EQ(diskTextOf(utf8ToWide((dir / "new/sub/file.bin").string())), L"vdz:");
    }
    {
        SeededBlockDevices devices(dir.path(), true);
        EXPECT_EQ(diskTextOf(target), L"vdy:");
    }
    // A device that is no block device (tmpfs, overlay, a network file
    // system): no disk.
    halvorin_test::TempDir empty{"no-block-devices"};
    SetBlockDeviceFolderForTesting(empty.path().string());
    EXPECT_EQ(diskTextOf(target), target);
    SetBlockDeviceFolderForTesting({});
}

TEST(DiskIOWatcherTest, SamplesTheDiskOfTheTarget) {
    halvorin_test::TempDir dir;
    const std::wstring target = utf8ToWide((dir / "file.bin").string());
    SeededBlockDevices devices(dir.path(), false);
    SeededDisks disks;
    disks.write({{"other", 0}, {"vdz", 0}});

    DownloadContext context;
    DiskIOWatcher watcher(&context, target, 10);
    EXPECT_EQ(watcher.diskInstance(), L"1 vdz:");
    watcher.start();
    long long busyMs = 0;
    // The disk works while the watcher samples it.
    ASSERT_TRUE(WaitFor([&] {
        busyMs += 1000;
        disks.write({{"other", 0}, {"vdz", busyMs}});
        return context.diskBusyPercent.load() > 0.0;
    }));
    EXPECT_LE(context.diskBusyPercent.load(), 100.0);
    watcher.join();
    EXPECT_EQ(watcher.lastSample(), 0.0);
    EXPECT_GT(context.diskBusyPercent.load(), 0.0);
}

}  // namespace
