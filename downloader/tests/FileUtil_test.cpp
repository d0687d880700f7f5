#include "downloader/detail/FileUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "halvorin_test/TempDir.h"

namespace {

using namespace DOWNLOADER;
using halvorin_test::ReadFile;
using halvorin_test::WriteFile;

TEST(FileUtilTest, SplitsAndJoinsPaths) {
    struct Row {
        const char* path;
        const char* parent;
        const char* name;
    };
    const Row rows[] = {
        {"/dir/file.bin", "/dir", "file.bin"},
        {"dir/sub/file.bin", "dir/sub", "file.bin"},
        {"/dir/", "/dir", ""},
        {"file.bin", "", "file.bin"},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(parentPath(row.path), row.parent);
        EXPECT_EQ(fileName(row.path), row.name);
    }
    EXPECT_EQ(joinPath("dir", "file.bin"), "dir/file.bin");
    EXPECT_EQ(joinPath("dir/", "file.bin"), "dir/file.bin");
    EXPECT_EQ(joinPath("", "file.bin"), "file.bin");
}

TEST(FileUtilTest, CreatesFileAtLengthKeepingItsBytes) {
    halvorin_test::TempDir dir;
    const std::string path = (dir / "new/folder/file.bin").string();

    ASSERT_TRUE(createFile(path, 5));
    EXPECT_EQ(ReadFile(path), std::string(5, '\0'));

    ASSERT_TRUE(WriteFile(path, "abcdef"));
    ASSERT_TRUE(createFile(path, 8));
    EXPECT_EQ(ReadFile(path), std::string("abcdef\0\0", 8));
    ASSERT_TRUE(createFile(path, 3));
    EXPECT_EQ(ReadFile(path), "abc");
    ASSERT_TRUE(createFile(path, 0));
    EXPECT_EQ(fileSize(path), 0);
}

TEST(FileUtilTest, CreateFailsWhenAFolderIsAFile) {
    halvorin_test::TempDir dir;
    ASSERT_TRUE(WriteFile(dir / "blocker", "x"));
    EXPECT_FALSE(createFile((dir / "blocker/file.bin").string(), 5));
}

TEST(FileUtilTest, ReportsMissingFiles) {
    halvorin_test::TempDir dir;
    const std::string missing = (dir / "missing").string();
    EXPECT_EQ(fileSize(missing), -1);
    EXPECT_FALSE(fileExists(missing));
    EXPECT_FALSE(fileExists(""));
    EXPECT_FALSE(removeFile(missing));
    EXPECT_EQ(openFile(missing, "rb"), nullptr);
    EXPECT_EQ(openFile("", "rb"), nullptr);
    EXPECT_EQ(streamSize(nullptr), -1);
    EXPECT_EQ(seekFile(nullptr, 0, SEEK_SET), -1);
}

TEST(FileUtilTest, RenameReplacesTheTarget) {
    halvorin_test::TempDir dir;
    const std::string from = (dir / "from").string();
    const std::string to = (dir / "to").string();
    ASSERT_TRUE(WriteFile(from, "new"));
    ASSERT_TRUE(WriteFile(to, "old contents"));

    ASSERT_TRUE(renameFile(from, to));
    EXPECT_EQ(ReadFile(to), "new");
    EXPECT_FALSE(std::filesystem::exists(from));
    EXPECT_FALSE(renameFile(from, to));
}

TEST(FileUtilTest, RemovesAFileThatIsThereOrNone) {
    halvorin_test::TempDir dir;
    const std::string file = (dir / "file").string();
    ASSERT_TRUE(WriteFile(file, "x"));
    EXPECT_TRUE(removeFileIfPresent(file));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(removeFileIfPresent(file));  // nothing there: done
    ASSERT_TRUE(std::filesystem::create_directories(dir / "folder/inside"));
    EXPECT_FALSE(removeFileIfPresent((dir / "folder").string()));
    EXPECT_FALSE(removeFileIfPresent(""));
}

TEST(FileUtilTest, IdentityIsTheFilesNotTheNames) {
    halvorin_test::TempDir dir;
    const std::string path = (dir / "file").string();
    ASSERT_TRUE(WriteFile(path, "first"));
    FILE* stream = openRegularFile(path, OpenMode::READ);
    ASSERT_NE(stream, nullptr);
    FileIdentity opened;
    FileIdentity named;
    ASSERT_TRUE(identityOf(stream, opened));
    ASSERT_TRUE(identityOf(path, named));
    EXPECT_EQ(opened, named);

    // Another file under the name: the open one is not it.
    std::filesystem::rename(path, path + ".old");
    ASSERT_TRUE(WriteFile(path, "second"));
    ASSERT_TRUE(identityOf(path, named));
    EXPECT_NE(opened, named);
    std::filesystem::remove(path);
    EXPECT_FALSE(identityOf(path, named));
    closeFile(stream);
}

TEST(FileUtilTest, LockFileHasOneHolderAtATime) {
    halvorin_test::TempDir dir;
    const std::string path = (dir / "file.bin.efdlock").string();
    // Left by a run that was killed: it locks nothing.
    ASSERT_TRUE(WriteFile(path, ""));
    LockHandle first = 0;
    ASSERT_EQ(lockFile(path, first), LockResult::LOCKED);
    LockHandle second = 0;
    EXPECT_EQ(lockFile(path, second), LockResult::HELD);
    unlockFile(path, first);
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_EQ(lockFile(path, second), LockResult::LOCKED);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    unlockFile(path, second);

    // Never through a link.
    ASSERT_TRUE(WriteFile(dir / "victim", "not a lock file"));
    std::filesystem::create_symlink(dir / "victim", path);
    LockHandle third = 0;
    EXPECT_EQ(lockFile(path, third), LockResult::FAILED);
    EXPECT_EQ(ReadFile(dir / "victim"), "not a lock file");
}

TEST(FileUtilTest, ConvertsUtf8ToWide) {
    EXPECT_EQ(utf8ToWide("abc"), L"abc");
    EXPECT_EQ(utf8ToWide("gr\xC3\xBC\xC3\x9F"), L"gr\u00FC\u00DF");
    EXPECT_EQ(utf8ToWide("\xF0\x9F\x98\x80"), std::wstring(L"\U0001F600"));
    EXPECT_EQ(utf8ToWide("bad \xC3"), L"");
    EXPECT_EQ(utf8ToWide("overlong \xC0\xAF"), L"");
    EXPECT_EQ(utf8ToWide("surrogate \xED\xA0\x80"), L"");
}

}  // namespace
