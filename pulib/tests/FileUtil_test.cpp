#include "pulib/FileUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "standin/machine.h"

namespace {

namespace fs = std::filesystem;

TEST(FileUtilTest, NormalizePathUsesOneSeparatorPerRun) {
    struct Row {
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {L"C://a\\\\b/", L"C:/a/b/"},
        {L"\\\\server\\share", L"/server/share"},
        {L"/usr//local///bin", L"/usr/local/bin"},
        {L"plain", L"plain"},
        {L"", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(row.path)));
        std::wstring path = row.path;
        PULIB::NormalizePath(path);
        EXPECT_EQ(path, row.expected);
    }
}

TEST(FileUtilTest, ParentDirAndParentPath) {
    struct Row {
        const wchar_t* path;
        const wchar_t* parentDir;
        const wchar_t* parentPath;
    };
    const Row rows[] = {
        {L"C:/a/b/f.txt", L"C:/a/b/", L"C:/a/b"},
        {L"C:\\a\\b\\", L"C:/a/", L"C:\\a\\b"},
        {L"c:\\a\\b.exe", L"c:/a/", L"c:\\a"},
        {L"c:\\b.exe", L"c:/", L"c:\\"},
        {L"f.txt", L"", L""},
        {L"/a/b", L"/a/", L"/a"},
        {L"/b", L"/", L"/"},
        {L"/", L"", L"/"},
        {L"\\\\server\\share\\x", L"/server/share/", L"\\\\server\\share"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(row.path)));
        EXPECT_EQ(PULIB::GetParentDir(row.path), row.parentDir);
        EXPECT_EQ(PULIB::GetParentPath(row.path), row.parentPath);
    }
}

TEST(FileUtilTest, FilesAndFolders) {
    halvorin_test::TempDir folder;
    const std::wstring file = (folder / "file.txt").wstring();
    const std::wstring tree = (folder / "tree").wstring();
    ASSERT_TRUE(halvorin_test::WriteFile(folder / "file.txt", "x"));

    EXPECT_TRUE(PULIB::IsFile(file));
    EXPECT_FALSE(PULIB::IsDirectory(file));
    EXPECT_TRUE(PULIB::IsDirectory(folder.path().wstring()));
    EXPECT_FALSE(PULIB::IsFile(L""));
    EXPECT_FALSE(PULIB::IsDirectory(L""));

    EXPECT_TRUE(PULIB::CreateDirectories(tree + L"/a/b"));
    EXPECT_FALSE(PULIB::CreateDirectories(tree + L"/a/b"));
    EXPECT_THROW(PULIB::CreateDirectories(file + L"/under-a-file"), fs::filesystem_error);

    EXPECT_EQ(PULIB::RemoveFile(tree), 0xFFFFFFFFu);
    EXPECT_TRUE(fs::exists(tree));
    EXPECT_EQ(PULIB::RemoveFile(file), 0u);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(PULIB::RemoveFile(file), 0xFFFFFFFFu);

    ASSERT_TRUE(halvorin_test::WriteFile(fs::path(tree) / "a" / "b" / "f", "y"));
    EXPECT_FALSE(PULIB::RemoveDirTree((fs::path(tree) / "a" / "b" / "f").wstring()));
    EXPECT_TRUE(PULIB::RemoveDirTree(tree));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(PULIB::RemoveDirTree(tree));
}

TEST(FileUtilTest, RemoveDirTreeNeverGoesThroughALink) {
    halvorin_test::TempDir folder;
    const fs::path outside = folder / "outside";
    const fs::path tree = folder / "tree";
    struct Row {
        const char* name;
        std::wstring path;
        bool result;
        bool treeLeft;  // the tree, with the link in it
    };
    const Row rows[] = {
        {"a link to a folder", (tree / "link").wstring(), false, true},
        {"the link with a separator after it", (tree / "link").wstring() + L"/", false, true},
        {"the link with two separators", (tree / "link").wstring() + L"//", false, true},
        {"the folder that holds the link", tree.wstring() + L"/", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(halvorin_test::WriteFile(outside / "keep.txt", "k"));
        fs::create_directories(tree);
        if (!fs::is_symlink(tree / "link")) {
            fs::create_directory_symlink(outside, tree / "link");
        }
        EXPECT_EQ(PULIB::RemoveDirTree(row.path), row.result);
        EXPECT_EQ(fs::is_symlink(tree / "link"), row.treeLeft);
        EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    }
}

TEST(FileUtilTest, RemoveFileReportsTheWindowsError) {
    // A regular file that no one, root included, may delete.
    EXPECT_EQ(PULIB::RemoveFile(L"/proc/self/status"), 5u);
}

TEST(FileUtilTest, WriteDataToFileCreatesFoldersAndKeepsItsBoolContract) {
    halvorin_test::TempDir folder;
    const fs::path target = folder / "new" / "deeper" / "data.bin";
    EXPECT_TRUE(PULIB::WriteDataToFile(target.wstring(), "abc", 3));
    EXPECT_EQ(halvorin_test::ReadFile(target), "abc");
    EXPECT_TRUE(PULIB::WriteDataToFile(target.wstring(), "z", 1));
    EXPECT_EQ(halvorin_test::ReadFile(target), "z");

    ASSERT_TRUE(halvorin_test::WriteFile(folder / "blocker", "a file, not a folder"));
    EXPECT_FALSE(PULIB::WriteDataToFile((folder / "blocker" / "sub" / "x").wstring(), "a", 1));
    EXPECT_FALSE(PULIB::WriteDataToFile(L"bare-name.bin", "a", 1));
    EXPECT_FALSE(fs::exists("bare-name.bin"));
    EXPECT_FALSE(PULIB::WriteDataToFile(L"", "a", 1));
    EXPECT_FALSE(PULIB::WriteDataToFile(folder.path().wstring(), "a", 1));
}

TEST(FileUtilTest, AvailableDiskSpaceOfTheVolumeOfThePath) {
    halvorin_test::FreshMachineFolder();
    halvorin_test::TempDir folder;
    uint64_t available = 7;
    EXPECT_FALSE(PULIB::GetAvailableDiskSpace(L"relative/path", available));
    EXPECT_FALSE(PULIB::GetAvailableDiskSpace(L"", available));
    EXPECT_EQ(available, 7u);

    ASSERT_TRUE(PULIB::GetAvailableDiskSpace((folder / "not" / "yet").wstring(), available));
    EXPECT_GT(available, 0u);

    standin::SetMachineSettingForTesting("free_space", "314572801");
    ASSERT_TRUE(PULIB::GetAvailableDiskSpace((folder / "x").wstring(), available));
    EXPECT_EQ(available, 314572801u);
}

}  // namespace
