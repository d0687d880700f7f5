#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <filesystem>
#include <string>

#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "standin/machine.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

TEST(FileTest, CreateWriteAndDelete) {
    halvorin_test::TempDir folder;
    const std::wstring path = (folder / "file.bin").wstring();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    ASSERT_TRUE(CloseHandle(file));
    EXPECT_EQ(halvorin_test::ReadFile(folder / "file.bin"), "abc");

    file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(file);
    EXPECT_EQ(halvorin_test::ReadFile(folder / "file.bin"), "");

    struct Row {
        const char* name;
        std::wstring path;
        DWORD disposition;
        DWORD error;
    };
    const Row rows[] = {
        {"missing file", (folder / "none").wstring(), OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {"missing folder", (folder / "none" / "x").wstring(), CREATE_ALWAYS,
         ERROR_PATH_NOT_FOUND},
        {"a folder", folder.path().wstring(), CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"existing, create new", path, CREATE_NEW, ERROR_FILE_EXISTS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CreateFileW(row.path.c_str(), GENERIC_WRITE, 0, nullptr, row.disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
    }

    EXPECT_FALSE(DeleteFileW(folder.path().wstring().c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FileTest, VolumeOfAPathIsTheMountPointOfItsNearestFolder) {
    halvorin_test::TempDir folder;
    WCHAR volume[4096] = {};
    ASSERT_TRUE(GetVolumePathNameW(L"/", volume, 4096));
    EXPECT_EQ(std::wstring(volume), L"/");
    ASSERT_TRUE(GetVolumePathNameW((folder / "not" / "yet" / "there").wstring().c_str(), volume,
                                   4096));
    WCHAR expected[4096] = {};
    ASSERT_TRUE(GetVolumePathNameW(folder.path().wstring().c_str(), expected, 4096));
    EXPECT_EQ(std::wstring(volume), std::wstring(expected));
    EXPECT_EQ(std::wstring(volume).back(), L'/');
    EXPECT_EQ(folder.path().wstring().rfind(std::wstring(volume).substr(0, wcslen(volume) - 1), 0),
              0u);

    // /proc is a mount point of its own on every Linux machine.
    ASSERT_TRUE(GetVolumePathNameW(L"/proc/self/status", volume, 4096));
    EXPECT_EQ(std::wstring(volume), L"/proc/");
    EXPECT_FALSE(GetVolumePathNameW(L"/proc/self/status", volume, 3));
}

TEST(FileTest, FreeSpaceFromTheVolumeOrTheMachineSetting) {
    halvorin_test::FreshMachineFolder();
    halvorin_test::TempDir folder;
    ULARGE_INTEGER available{};
    ULARGE_INTEGER total{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(folder.path().wstring().c_str(), &available, &total, nullptr));
    struct statvfs space {};
    ASSERT_EQ(::statvfs(folder.path().c_str(), &space), 0);
    EXPECT_EQ(total.QuadPart, static_cast<uint64_t>(space.f_blocks) * space.f_frsize);
    EXPECT_GT(available.QuadPart, 0u);

    standin::SetMachineSettingForTesting("free_space", "314572800");
    ASSERT_TRUE(GetDiskFreeSpaceExW(folder.path().wstring().c_str(), &available, nullptr, nullptr));
    EXPECT_EQ(available.QuadPart, 314572800u);

    EXPECT_FALSE(GetDiskFreeSpaceExW((folder / "none").wstring().c_str(), &available, nullptr,
                                     nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
