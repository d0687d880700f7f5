/*
 * Tests TargetFile, the temporary file a download writes into. The file is created at a given
 * length along with any missing folders, written at absolute offsets, and measured without moving
 * the write position. At the end it is moved over the target, but only while the file at its path
 * is still the one it opened. Also covers writeStream on a stream whose system writes fail, and a
 * writer swapped in with StreamWriterGuard to make a write fall short.
 */
#include "downloader/detail/TargetFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "DownloaderTestSupport.h"
#include "downloader/detail/FileUtil.h"
#include "halvorin_test/TempDir.h"

namespace {

using namespace DOWNLOADER;
using downloader_test::StreamWriterGuard;
using halvorin_test::ReadFile;
using halvorin_test::WriteFile;

TEST(TargetFileTest, CreatesAtLengthAndWritesAtOffsets) {
    halvorin_test::TempDir dir;
    // The sub folder does not exist yet; create makes it.
    TargetFile file((dir / "sub/file.bin.tmp").string());
    ASSERT_TRUE(file.create(10));
    // A second create, or an open, on a file that is already open both fail.
    EXPECT_FALSE(file.create(10));  // already open
    EXPECT_FALSE(file.open());
    EXPECT_EQ(file.size(), 10);

    EXPECT_EQ(file.writeAt(6, "wxyz", 4), 4);
    EXPECT_EQ(file.writeAt(0, "ab", 2), 2);
    EXPECT_EQ(file.size(), 10);              // measuring keeps the position...
    EXPECT_EQ(file.writeAt(2, "cd", 2), 2);  // ...so this continues at 2
    // A negative offset, null data and zero length each write nothing and count 0.
    EXPECT_EQ(file.writeAt(-1, "x", 1), 0);
    EXPECT_EQ(file.writeAt(0, nullptr, 1), 0);
    EXPECT_EQ(file.writeAt(0, "x", 0), 0);
    file.close();

    // Bytes 4 and 5 were never written and stay zero from create's length.
    EXPECT_EQ(ReadFile(file.path()), std::string("abcd\0\0wxyz", 10));
    // size still answers after close, while writeAt below refuses.
    EXPECT_EQ(file.size(), 10);
    EXPECT_EQ(file.writeAt(0, "x", 1), 0);  // closed
}

TEST(TargetFileTest, NegativeSizeCreatesAnEmptyFile) {
    halvorin_test::TempDir dir;
    TargetFile file((dir / "file.tmp").string());
    // A negative size counts as zero length.
    ASSERT_TRUE(file.create(-1));
    EXPECT_EQ(file.size(), 0);
}

TEST(TargetFileTest, CreatingOverAnExistingFileKeepsItsBytes) {
    halvorin_test::TempDir dir;
    const std::string path = (dir / "file.tmp").string();
    ASSERT_TRUE(WriteFile(path, "resumed"));
    TargetFile file(path);
    // create over an existing file keeps its 7 bytes and pads it to 10 with zeros.
    ASSERT_TRUE(file.create(10));
    file.close();
    EXPECT_EQ(ReadFile(path), std::string("resumed\0\0\0", 10));

    TargetFile reopened(path);
    // open reopens the existing file without truncating it, so the write at 7 fills the padding.
    ASSERT_TRUE(reopened.open());
    EXPECT_EQ(reopened.writeAt(7, "!!!", 3), 3);
    reopened.close();
    EXPECT_EQ(ReadFile(path), "resumed!!!");
}

// A stream on a disk that has no room left: stdio takes the bytes into its
// buffer, and handing them to the system fails with ENOSPC.
FILE* openFullDisk() {
    // Only a write function is set, and the cookie is null; every hand-off to the system fails.
    cookie_io_functions_t functions{};
    functions.write = [](void*, const char*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    };
    return fopencookie(nullptr, "w", functions);
}

TEST(TargetFileTest, WriteToAFullDiskCountsNothing) {
    FILE* full = openFullDisk();
    ASSERT_NE(full, nullptr);
    const std::string block(4096, 'x');
    // Each call reports 0 even though stdio could take the block into its buffer; the count
    // follows the failed hand-off.
    EXPECT_EQ(writeStream(full, block.data(), static_cast<int64_t>(block.size())), 0);
    EXPECT_EQ(writeStream(full, block.data(), static_cast<int64_t>(block.size())), 0);
    closeFile(full);
}

// /dev/null exists and is writable, yet open refuses it.
TEST(TargetFileTest, DeviceIsNoTemporaryFile) { EXPECT_FALSE(TargetFile("/dev/null").open()); }

TEST(TargetFileTest, ShortWriteCountsOnlyWhatReachedTheFile) {
    halvorin_test::TempDir dir;
    TargetFile file((dir / "file.tmp").string());
    ASSERT_TRUE(file.create(8));
    {
        // A disk with 3 bytes left.
        StreamWriterGuard guard([](FILE* stream, const void* data, int64_t) -> int64_t {
            // Writes 3 of the bytes, flushes, and counts them only when the flush succeeded.
            return static_cast<int64_t>(std::fwrite(data, 1, 3, stream)) *
                   (std::fflush(stream) == 0 ? 1 : 0);
        });
        EXPECT_EQ(file.writeAt(0, "abcdef", 6), 3);
    }
    // The next write at the next offset lands right.
    EXPECT_EQ(file.writeAt(3, "DEF", 3), 3);
    file.close();
    EXPECT_EQ(ReadFile(file.path()), std::string("abcDEF\0\0", 8));
}

TEST(TargetFileTest, FileReplacedAtItsPathIsNotMoved) {
    halvorin_test::TempDir dir;
    const std::string target = (dir / "file.bin").string();
    TargetFile file(target + ".tmp");
    EXPECT_FALSE(file.isAtPath());  // never opened
    ASSERT_TRUE(file.create(3));
    EXPECT_TRUE(file.isAtPath());

    // Another writer removes it and makes its own under the name.
    std::filesystem::remove(target + ".tmp");
    // isAtPath turns false once the path no longer names the file this object opened, and stays
    // false when another file takes the name.
    EXPECT_FALSE(file.isAtPath());
    ASSERT_TRUE(WriteFile(target + ".tmp", "another writer's"));
    EXPECT_FALSE(file.isAtPath());
    // moveTo refuses, leaving both the target and the other writer's file untouched.
    EXPECT_FALSE(file.moveTo(target));
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(ReadFile(target + ".tmp"), "another writer's");
}

TEST(TargetFileTest, MoveReplacesTheTargetAndKeepsThePath) {
    halvorin_test::TempDir dir;
    const std::string target = (dir / "file.bin").string();
    ASSERT_TRUE(WriteFile(target, "old target"));
    TargetFile file(target + ".tmp");
    ASSERT_TRUE(file.create(3));
    ASSERT_EQ(file.writeAt(0, "new", 3), 3);

    // Replaces the existing target and closes the file; path() still reports the .tmp name, which
    // no longer exists.
    ASSERT_TRUE(file.moveTo(target));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.path(), target + ".tmp");
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_FALSE(std::filesystem::exists(target + ".tmp"));
}

}  // namespace
