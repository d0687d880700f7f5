#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "halvorin_test/TestEnvironment.h"
#include "standin/machine.h"
#include "standin/windows.h"
#include "windows.h"
#include "shlobj.h"

namespace {

TEST(ShellTest, CommonDesktopIsAFolderOfTheMachine) {
    const auto machine = halvorin_test::FreshMachineFolder();
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_DESKTOPDIRECTORY, FALSE));
    const std::filesystem::path desktop(std::wstring{path});
    EXPECT_EQ(desktop, machine / "common_desktop");
    EXPECT_TRUE(std::filesystem::is_directory(desktop));

    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x0028 /* the profile */, FALSE));
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, nullptr, CSIDL_COMMON_DESKTOPDIRECTORY, FALSE));
}

TEST(ShellTest, ChangeNoticesAreJournalled) {
    halvorin_test::FreshMachineFolder();
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_PATHW | SHCNF_FLUSH, L"C:/a", nullptr);
    EXPECT_EQ(standin::ReadJournalForTesting(standin::kShellChangeJournal),
              "SHChangeNotify event=0x08000000 flags=0x0000 item1=null item2=null\n"
              "SHChangeNotify event=0x08000000 flags=0x1005 item1=\"C:/a\" item2=null\n");
}

}  // namespace
