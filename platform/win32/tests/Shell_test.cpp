/*
 * Checks SHGetSpecialFolderPathW against the machine folder and a temporary HOME, and checks that
 * SHChangeNotify calls are written to the shell change journal. Machine folders are expected to
 * exist already, while user folders under HOME appear only when creation is asked for.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "shlobj.h"
#include "standin/machine.h"
#include "standin/windows.h"
#include "windows.h"

namespace {

TEST(ShellTest, SpecialFoldersAreTheMachinesAndTheUsers) {
    namespace fs = std::filesystem;
    const auto machine = halvorin_test::FreshMachineFolder();
    halvorin_test::TempDir home("shell-test-home");
    // HOME is saved and replaced so that user folders resolve inside the temporary home; it is put
    // back at the end.
    const char* const oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome != nullptr ? oldHome : "";
    ::setenv("HOME", home.path().c_str(), 1);
    struct Row {
        const char* name;
        int csidl;
        fs::path expected;
        bool exists;  // without being asked to create it
    };
    // A flag in the high byte of the CSIDL is ignored, so the second row resolves like the first.
    const Row rows[] = {
        {"common desktop", CSIDL_COMMON_DESKTOPDIRECTORY, machine / "common_desktop", true},
        {"with a flag in the high byte", CSIDL_COMMON_DESKTOPDIRECTORY | 0x8000,
         machine / "common_desktop", true},
        {"windows", CSIDL_WINDOWS, machine / "Windows", true},
        {"system", CSIDL_SYSTEM, machine / "Windows" / "System32", true},
        {"program files", CSIDL_PROGRAM_FILES, machine / "Program Files", true},
        {"program files (x86)", CSIDL_PROGRAM_FILESX86, machine / "Program Files (x86)", true},
        {"program data", CSIDL_COMMON_APPDATA, machine / "ProgramData", true},
        {"profile", CSIDL_PROFILE, home.path(), true},
        {"documents", CSIDL_PERSONAL, home / "Documents", false},
        {"roaming app data", CSIDL_APPDATA, home.path() / "AppData" / "Roaming", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WCHAR path[MAX_PATH] = {};
        ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, row.csidl, FALSE));
        EXPECT_EQ(fs::path(std::wstring{path}), row.expected);
        // With FALSE the call creates nothing, so exists records what was already there.
        EXPECT_EQ(fs::is_directory(row.expected), row.exists);
    }
    WCHAR path[MAX_PATH] = {};
    // With TRUE the desktop folder is created under HOME.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, TRUE));
    EXPECT_TRUE(fs::is_directory(home / "Desktop"));

    // An unsupported CSIDL, a null output buffer, and an unset HOME when asking for the profile
    // each make the call fail.
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x0007 /* start-up */, FALSE));
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, nullptr, CSIDL_COMMON_DESKTOPDIRECTORY, FALSE));
    ::unsetenv("HOME");
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROFILE, FALSE));
    ::setenv("HOME", savedHome.c_str(), 1);
}

TEST(ShellTest, ChangeNoticesAreJournalled) {
    halvorin_test::FreshMachineFolder();
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_PATHW | SHCNF_FLUSH, L"C:/a", nullptr);
    // Each notice becomes one line with the event and flags in hex and each item quoted or null;
    // SHCNF_PATHW | SHCNF_FLUSH prints as 0x1005.
    EXPECT_EQ(standin::ReadJournalForTesting(standin::kShellChangeJournal),
              "SHChangeNotify event=0x08000000 flags=0x0000 item1=null item2=null\n"
              "SHChangeNotify event=0x08000000 flags=0x1005 item1=\"C:/a\" item2=null\n");
}

}  // namespace
