/*
 * Checks the file functions against the real file system in a temporary folder. It covers
 * creating, writing, reading and deleting files, and the error each refused open or move reports.
 * It also covers reads and flushes on handles opened for the other direction, and the volume and
 * free space of a path. Results are compared with what POSIX calls such as statvfs report for the
 * same paths. A machine setting can override the free space.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

    // CREATE_ALWAYS on an existing file succeeds, truncates it to empty and still reports
    // ERROR_ALREADY_EXISTS.
    file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(file);
    EXPECT_EQ(halvorin_test::ReadFile(folder / "file.bin"), "");

    // A pipe with its own reader and writer, so that opening it never waits.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    const int pipeEnds = ::open((folder / "pipe").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(pipeEnds, 0);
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
        {"a pipe", (folder / "pipe").wstring(), OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"a pipe, create always", (folder / "pipe").wstring(), CREATE_ALWAYS, ERROR_ACCESS_DENIED},
        {"a device", L"/dev/null", OPEN_EXISTING, ERROR_ACCESS_DENIED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row must fail and leave its own last error; a folder, a pipe or a device is
        // refused as ERROR_ACCESS_DENIED, not opened.
        EXPECT_EQ(CreateFileW(row.path.c_str(), GENERIC_WRITE, 0, nullptr, row.disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
    }
    ::close(pipeEnds);

    // A folder cannot be deleted as a file; the second delete of the same file finds nothing.
    EXPECT_FALSE(DeleteFileW(folder.path().wstring().c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(FileTest, ReadSizeAndFlush) {
    halvorin_test::TempDir folder;
    ASSERT_TRUE(halvorin_test::WriteFile(folder / "file.bin", "abcdef"));
    const std::wstring path = (folder / "file.bin").wstring();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 6);
    char buffer[8] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "abcd");
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "ef");
    // Reading at the end succeeds with zero bytes read, not as a failure.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(read, 0u);  // the end of the file
    // A handle opened only for reading cannot be flushed, and below, one opened only for writing
    // cannot be read.
    EXPECT_FALSE(FlushFileBuffers(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(file);

    file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_FALSE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(file);
    // After CloseHandle the same handle value is rejected as invalid.
    EXPECT_FALSE(ReadFile(file, buffer, sizeof(buffer), &read, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(FileTest, MoveReplacesOnlyWhenAsked) {
    halvorin_test::TempDir folder;
    ASSERT_TRUE(halvorin_test::WriteFile(folder / "new", "new"));
    ASSERT_TRUE(halvorin_test::WriteFile(folder / "old", "old"));
    const std::wstring from = (folder / "new").wstring();
    const std::wstring to = (folder / "old").wstring();
    // Flags 0 refuse to overwrite an existing target and leave its content unchanged.
    EXPECT_FALSE(MoveFileExW(from.c_str(), to.c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(halvorin_test::ReadFile(folder / "old"), "old");

    ASSERT_TRUE(MoveFileExW(from.c_str(), to.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(halvorin_test::ReadFile(folder / "old"), "new");
    EXPECT_FALSE(fs::exists(folder / "new"));

    ASSERT_TRUE(fs::create_directory(folder / "dir"));
    const std::wstring dir = (folder / "dir").wstring();
    // Replacing is refused when the target is a folder, even with MOVEFILE_REPLACE_EXISTING.
    EXPECT_FALSE(MoveFileExW(to.c_str(), dir.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The earlier move took "new" away, so it now fails as missing; a missing parent folder gives
    // ERROR_PATH_NOT_FOUND instead.
    EXPECT_FALSE(MoveFileExW(from.c_str(), (folder / "x").wstring().c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(MoveFileExW(to.c_str(), (folder / "no" / "x").wstring().c_str(), 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(FileTest, VolumeOfAPathIsTheMountPointOfItsNearestFolder) {
    halvorin_test::TempDir folder;
    WCHAR volume[4096] = {};
    ASSERT_TRUE(GetVolumePathNameW(L"/", volume, 4096));
    EXPECT_EQ(std::wstring(volume), L"/");
    // A path that does not exist yet resolves to the volume of its nearest existing folder, the
    // same answer as for the temporary folder itself.
    ASSERT_TRUE(GetVolumePathNameW((folder / "not" / "yet" / "there").wstring().c_str(), volume,
                                   4096));
    WCHAR expected[4096] = {};
    ASSERT_TRUE(GetVolumePathNameW(folder.path().wstring().c_str(), expected, 4096));
    EXPECT_EQ(std::wstring(volume), std::wstring(expected));
    EXPECT_EQ(std::wstring(volume).back(), L'/');
    // rfind at position 0 tests for a prefix: the folder's path must start with the volume path
    // less its trailing slash.
    EXPECT_EQ(folder.path().wstring().rfind(std::wstring(volume).substr(0, wcslen(volume) - 1), 0),
              0u);

    // /proc is a mount point of its own on every Linux machine.
    ASSERT_TRUE(GetVolumePathNameW(L"/proc/self/status", volume, 4096));
    EXPECT_EQ(std::wstring(volume), L"/proc/");
    // Three characters cannot hold "/proc/" and its terminator, so the call fails.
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
    // Without the setting, the total is the volume size from statvfs: blocks times fragment size.
    EXPECT_EQ(total.QuadPart, static_cast<uint64_t>(space.f_blocks) * space.f_frsize);
    EXPECT_GT(available.QuadPart, 0u);

    // The setting replaces the available figure; the total may be passed as null.
    standin::SetMachineSettingForTesting("free_space", "314572800");
    ASSERT_TRUE(GetDiskFreeSpaceExW(folder.path().wstring().c_str(), &available, nullptr, nullptr));
    EXPECT_EQ(available.QuadPart, 314572800u);

    // A missing path fails as ERROR_PATH_NOT_FOUND instead of taking the volume of its nearest
    // folder as GetVolumePathNameW does.
    EXPECT_FALSE(GetDiskFreeSpaceExW((folder / "none").wstring().c_str(), &available, nullptr,
                                     nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
