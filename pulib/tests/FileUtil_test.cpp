/*
 * Checks the path and file helpers of PULIB against real folders under a temporary directory. The
 * path tests use tables, and the folder-removal tests hold PULIB's walks to one rule: a symbolic
 * link is removed as a link, never followed into the folder outside it points at. `Tree` lays out
 * a folder with files, nested and empty folders, and links to an "outside" folder. `Listing` takes
 * a snapshot of a folder so each test can compare what is left afterwards. One test runs a
 * `LinkSwapper` thread against the removals, and the last tests cover name checks, error codes,
 * writing files and free-space lookup.
 */
#include "pulib/FileUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "halvorin_test/LinkSwapper.h"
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
        // The path is printed quoted and escaped, so a failing row shows its input even when it is
        // empty.
        SCOPED_TRACE(::testing::PrintToString(std::wstring(row.path)));
        std::wstring path = row.path;
        // `NormalizePath` rewrites its argument in place, so the test works on a copy of each row.
        PULIB::NormalizePath(path);
        EXPECT_EQ(path, row.expected);
    }
}

// `GetParentDir` answers with forward slashes and a trailing separator, while `GetParentPath`
// keeps the input's separators and drops the trailing one except at a root. For example,
// "c:\b.exe" gives "c:/" and "c:\", and "/" gives "" and "/". A trailing separator is ignored, so
// "C:\a\b\" has parent "C:/a/". A bare name has no parent in either form.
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

// `CreateDirectories` gives false when every folder already exists and throws when a file stands
// where a folder must go. `RemoveFile` gives 0 on success and the all-ones value for a folder or a
// missing file, leaving a folder in place.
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
    // `RemoveDirTree` refuses a plain file and leaves it, yet gives true for a tree that is
    // already gone.
    EXPECT_FALSE(PULIB::RemoveDirTree((fs::path(tree) / "a" / "b" / "f").wstring()));
    EXPECT_TRUE(PULIB::RemoveDirTree(tree));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_TRUE(PULIB::RemoveDirTree(tree));
}

// The first three rows name the link itself, with none, one or two trailing separators, and the
// walk must refuse it and leave it. The last row names the folder holding the link, which goes
// entirely. In every row `outside/keep.txt` must survive.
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
        // Each row rebuilds what an earlier row removed. The link is made only when missing, since
        // `create_directory_symlink` throws if the name is taken.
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

// Every path below `folder`, links as themselves, relative to it.
std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> paths;
    std::error_code ec;
    // The `error_code` forms end the listing quietly on a missing or unreadable folder, giving an
    // empty set. Without the follow option the iterator lists a directory link as an entry and
    // never descends into it.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        paths.insert(it->path().lexically_relative(folder).string());
    }
    return paths;
}

// Below `base`: "outside/keep.txt" and "outside/sub/deep.txt", which no walk
// of "tree" may touch, and "tree" with files, a hidden file, nested folders,
// an empty folder and links to the outside folder and its file.
struct Tree {
    // The links are made after the files so their targets exist. `EXPECT` is used because a fatal
    // assertion cannot leave a constructor.
    explicit Tree(const fs::path& base) : tree(base / "tree"), outside(base / "outside") {
        for (const fs::path& file :
             {outside / "keep.txt", outside / "sub" / "deep.txt", tree / "a.txt", tree / ".hidden",
              tree / "sub" / "b.txt", tree / "sub" / "deeper" / "c.txt", tree / "kept" / "k.txt"}) {
            EXPECT_TRUE(halvorin_test::WriteFile(file, "x")) << file;
        }
        fs::create_directories(tree / "empty");
        fs::create_directory_symlink(outside, tree / "link");
        fs::create_directory_symlink(outside, tree / "sub" / "link");
        fs::create_symlink(outside / "keep.txt", tree / "file-link");
    }
    // True only when "outside" holds exactly its two files and its "sub" folder, so a walk that
    // reached through any link and deleted there fails the check.
    bool outsideWhole() const {
        return Listing(outside) == std::set<std::string>{"keep.txt", "sub", "sub/deep.txt"};
    }

    fs::path tree;
    fs::path outside;
};

// The keep test accepts only the "kept" folder, and it is called with full paths. In the count of
// 7, `kept/k.txt` is skipped and empty folders add nothing: a.txt, .hidden, sub/b.txt,
// sub/deeper/c.txt and the three links count as 7.
TEST(FileUtilTest, RemoveDirContentsKeepsWhatItIsToldAndRemovesLinksAsLinks) {
    halvorin_test::TempDir folder;
    const Tree layout(folder.path());
    std::vector<std::wstring> asked;
    const std::wstring kept = (layout.tree / "kept").wstring();
    const PULIB::KeepTest keep = [&](const std::wstring& path) {
        asked.push_back(path);
        return path == kept;
    };
    EXPECT_EQ(PULIB::CountDirFiles(layout.tree.wstring(), keep), 7);
    EXPECT_TRUE(PULIB::HasFiles(layout.tree.wstring()));

    // Separators after the folder are not part of the paths the test sees.
    EXPECT_TRUE(PULIB::RemoveDirContents(layout.tree.wstring() + L"/", keep));
    // Everything but the kept folder went, and the links went as links, as `outsideWhole`
    // confirms.
    EXPECT_EQ(Listing(layout.tree), (std::set<std::string>{"kept", "kept/k.txt"}));
    EXPECT_TRUE(layout.outsideWhole());
    // Folders are offered to the keep test too, not only files.
    EXPECT_NE(std::find(asked.begin(), asked.end(), (layout.tree / "sub" / "deeper").wstring()),
              asked.end());
    // The kept folder was neither entered nor removed.
    EXPECT_EQ(std::find(asked.begin(), asked.end(), (layout.tree / "kept" / "k.txt").wstring()),
              asked.end());

    // Only the kept folder remains, so the count with the keep test is 0. `HasFiles` takes no keep
    // test and still finds `kept/k.txt`.
    EXPECT_EQ(PULIB::CountDirFiles(layout.tree.wstring(), keep), 0);
    EXPECT_TRUE(PULIB::HasFiles(layout.tree.wstring()));
    // Without a keep test everything under the folder goes but the folder stays, and an empty
    // folder has no files.
    EXPECT_TRUE(PULIB::RemoveDirContents(layout.tree.wstring()));
    EXPECT_TRUE(Listing(layout.tree).empty());
    EXPECT_FALSE(PULIB::HasFiles(layout.tree.wstring()));
}

// Each row reaches the folder some way other than its real absolute path. Every walk must then
// count nothing, report no files, refuse both removals and leave the whole temporary folder as it
// was.
TEST(FileUtilTest, WalksTakeTheirFolderOnlyAlongItsRealPath) {
    halvorin_test::TempDir folder;
    const Tree layout(folder.path());
    fs::create_directory_symlink(layout.tree, folder / "tree-link");
    // `canonical` resolves any links in the temporary folder's own path, giving the one form the
    // walks accept.
    const fs::path real = fs::canonical(layout.tree);
    struct Row {
        const char* name;
        std::wstring path;
    };
    // The zero-character row appends "/sub" after a NUL. A call that cut the string at the NUL
    // would see the real folder, so the row must still be refused.
    const Row rows[] = {
        {"a link to the folder", (folder / "tree-link").wstring()},
        {"the link with a separator after it", (folder / "tree-link").wstring() + L"/"},
        {"a folder below a link", (folder / "tree-link" / "sub").wstring()},
        {"a link inside the folder", (layout.tree / "link").wstring()},
        {"a way up", (layout.tree / ".." / "outside").wstring()},
        {"a relative path", L"tree"},
        {"the root", L"/"},
        {"a zero character", real.wstring() + std::wstring(1, L'\0') + L"/sub"},
        {"a folder that is gone", (layout.tree / "gone").wstring()},
        {"a file", (layout.tree / "a.txt").wstring()},
        {"the empty path", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The snapshot covers "outside" and the extra "tree-link" as well, so damage anywhere is
        // caught.
        const std::set<std::string> before = Listing(folder.path());
        EXPECT_EQ(PULIB::CountDirFiles(row.path), 0);
        EXPECT_FALSE(PULIB::HasFiles(row.path));
        EXPECT_FALSE(PULIB::RemoveDirContents(row.path));
        EXPECT_FALSE(PULIB::RemoveEmptyDir(row.path));
        EXPECT_EQ(Listing(folder.path()), before);
    }
    // Along the real path the walks work: `sub` is emptied, its link removed as a link, and then
    // the empty `sub` itself is removed.
    EXPECT_TRUE(PULIB::RemoveDirContents((real / "sub").wstring()));
    EXPECT_TRUE(fs::is_directory(layout.tree / "sub"));
    EXPECT_TRUE(PULIB::RemoveEmptyDir((real / "sub").wstring()));
    EXPECT_FALSE(fs::exists(layout.tree / "sub"));
    EXPECT_TRUE(layout.outsideWhole());
}

// `RemoveEmptyDir` takes only an empty real folder, not a full one or a link. `RemoveEntry` takes
// files and links but not folders, and refuses a path that passes through a link.
TEST(FileUtilTest, RemoveEmptyDirAndRemoveEntryTakeOnlyTheirKind) {
    halvorin_test::TempDir folder;
    const Tree layout(folder.path());
    const std::wstring tree = layout.tree.wstring();
    EXPECT_FALSE(PULIB::RemoveEmptyDir(tree + L"/sub"));   // not empty
    EXPECT_FALSE(PULIB::RemoveEmptyDir(tree + L"/link"));  // a link
    EXPECT_FALSE(PULIB::RemoveEntry(tree + L"/empty"));    // a folder
    EXPECT_TRUE(PULIB::RemoveEmptyDir(tree + L"/empty"));
    EXPECT_TRUE(PULIB::RemoveEntry(tree + L"/link"));
    EXPECT_TRUE(PULIB::RemoveEntry(tree + L"/file-link"));
    EXPECT_TRUE(PULIB::RemoveEntry(tree + L"/a.txt"));
    EXPECT_FALSE(PULIB::RemoveEntry(tree + L"/sub/link/keep.txt"));  // through a link
    EXPECT_EQ(Listing(layout.tree),
              (std::set<std::string>{".hidden", "kept", "kept/k.txt", "sub", "sub/b.txt",
                                     "sub/deeper", "sub/deeper/c.txt", "sub/link"}));
    EXPECT_TRUE(layout.outsideWhole());
}

// A folder swapped for a link to a folder outside while a removal runs is
// removed as the link or left, never entered: a second thread swaps the
// folders of the tree that the walk has not reached yet. Several rounds, so
// that a walk that opens a folder again by its path meets a link.
TEST(FileUtilTest, RemovalsNeverFollowAFolderSwappedForALinkWhileTheyRun) {
    // Enough folders and rounds that the swapping thread has time to act while a walk is still
    // running.
    constexpr int kRounds = 3;
    constexpr int kFolders = 100;
    constexpr int kFiles = 3;
    struct Row {
        const char* name;
        std::function<bool(const fs::path& tree)> remove;
    };
    const Row rows[] = {
        {"RemoveDirTree",
         [](const fs::path& tree) { return PULIB::RemoveDirTree(tree.wstring()); }},
        {"RemoveDirContents",
         [](const fs::path& tree) { return PULIB::RemoveDirContents(tree.wstring()); }},
    };
    halvorin_test::TempDir folder;
    const fs::path victim = folder / "victim";
    // The swapped-in links lead to `victim`. Its ten files are recounted after every round, so one
    // removal through a link fails that round.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(halvorin_test::WriteFile(victim / ("v" + std::to_string(i)), "v"));
    }
    int swapped = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int round = 0; round < kRounds; ++round) {
            const fs::path base = folder / (std::string(row.name) + std::to_string(round));
            // The tree is named along its canonical path, the only form the walks accept.
            const fs::path tree = fs::canonical(folder.path()) / base.filename() / "tree";
            const std::vector<fs::path> folders =
                halvorin_test::LayOutFolders(tree, kFolders, kFiles);
            halvorin_test::LinkSwapper swapper(folders, kFiles, victim, base / "moved");
            // The result is ignored: whether a walk succeeds depends on how the race falls.
            static_cast<void>(row.remove(tree));
            // `join` gives a count that is summed over all rounds. The final check needs only one
            // swap in total, since a single round may finish before any swap.
            swapped += swapper.join();
            ASSERT_EQ(Listing(victim).size(), 10u) << "round " << round;
        }
    }
    // The walks met links where folders had been.
    EXPECT_GT(swapped, 0);
}

// Rejected names include: empty, "." and "..", separators, a drive colon, characters like <>"|?*,
// control characters such as tab and NUL, a trailing dot or space, and device names alone or with
// an extension, in any case. Names over 255 characters are rejected too. "com10" and "nul_channel"
// pass because they are not exact device names.
TEST(FileUtilTest, PlainNamesAreNamesWindowsKeepsAsTheyStand) {
    struct Row {
        std::wstring name;
        bool plain;
    };
    const Row rows[] = {
        {L"cindrath_pc", true},
        {L"Game (2).lnk", true},
        {L"a.b", true},
        {L".hidden", true},
        {L"com10", true},
        {L"nul_channel", true},
        {L"", false},
        {L".", false},
        {L"..", false},
        {L"a/b", false},
        {L"a\\b", false},
        {L"../x", false},
        {L"C:", false},
        {L"a<b", false},
        {L"a>b", false},
        {L"a\"b", false},
        {L"a|b", false},
        {L"a?b", false},
        {L"a*b", false},
        {L"a\tb", false},
        {std::wstring(1, L'\0'), false},
        {L"a.", false},
        {L"a ", false},
        {L"NUL", false},
        {L"con.txt", false},
        {L"Com1", false},
        {L"lpt9.log", false},
        {std::wstring(255, L'a'), true},
        {std::wstring(256, L'a'), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.name));
        EXPECT_EQ(PULIB::IsPlainName(row.name), row.plain);
    }
}

TEST(FileUtilTest, RemoveFileReportsTheWindowsError) {
    // A regular file that no one, root included, may delete.
    EXPECT_EQ(PULIB::RemoveFile(L"/proc/self/status"), 5u);
}

// A second write replaces the content rather than appending to it. Missing folders are created,
// but a file in the way, a relative name, an empty path or a folder as the target each give false.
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
    // The relative name fails without leaving a file in the working folder.
    EXPECT_FALSE(fs::exists("bare-name.bin"));
    EXPECT_FALSE(PULIB::WriteDataToFile(L"", "a", 1));
    EXPECT_FALSE(PULIB::WriteDataToFile(folder.path().wstring(), "a", 1));
}

TEST(FileUtilTest, AvailableDiskSpaceOfTheVolumeOfThePath) {
    // Clears the machine settings, so "free_space" is unset until the test sets it.
    halvorin_test::FreshMachineFolder();
    halvorin_test::TempDir folder;
    // The 7 shows whether a failing call wrote its output; it must stay untouched.
    uint64_t available = 7;
    EXPECT_FALSE(PULIB::GetAvailableDiskSpace(L"relative/path", available));
    EXPECT_FALSE(PULIB::GetAvailableDiskSpace(L"", available));
    EXPECT_EQ(available, 7u);

    // A path that does not exist yet still gives the space of its volume.
    ASSERT_TRUE(PULIB::GetAvailableDiskSpace((folder / "not" / "yet").wstring(), available));
    EXPECT_GT(available, 0u);

    // When the "free_space" machine setting is present, its exact value is what comes back.
    standin::SetMachineSettingForTesting("free_space", "314572801");
    ASSERT_TRUE(PULIB::GetAvailableDiskSpace((folder / "x").wstring(), available));
    EXPECT_EQ(available, 314572801u);
}

}  // namespace
