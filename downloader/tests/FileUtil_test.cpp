#include "downloader/detail/FileUtil.h"

#include <gtest/gtest.h>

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

TEST(FileUtilTest, ConvertsUtf8ToWide) {
    EXPECT_EQ(utf8ToWide("abc"), L"abc");
    EXPECT_EQ(utf8ToWide("gr\xC3\xBC\xC3\x9F"), L"gr\u00FC\u00DF");
    EXPECT_EQ(utf8ToWide("\xF0\x9F\x98\x80"), std::wstring(L"\U0001F600"));
    EXPECT_EQ(utf8ToWide("bad \xC3"), L"");
    EXPECT_EQ(utf8ToWide("overlong \xC0\xAF"), L"");
    EXPECT_EQ(utf8ToWide("surrogate \xED\xA0\x80"), L"");
}

}  // namespace
