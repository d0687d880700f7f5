/*
 * Tests CInstallGuid, which gives out an id for the install. On the first call it reads
 * InstallGuid under kKey in the current user's 64-bit registry view. When the value is absent it
 * makes a new "v3"-prefixed GUID and stores it, and in either case it caches the result for the
 * process. SetUp gives each test a fresh machine folder and a reset cache, so neither the registry
 * nor the cache carries over.
 */
#include "InstallGuid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "halvorin_test/TestEnvironment.h"
#include "pulib/Registry.h"
#include "pulib/StringUtil.h"
#include "pulib/WindowsInclude.h"
#include "standin/machine.h"

namespace {

constexpr wchar_t kKey[] = L"SOFTWARE\\Microsoft\\orsand";

class InstallGuidTest : public ::testing::Test {
protected:
    void SetUp() override {
        halvorin_test::FreshMachineFolder();
        CInstallGuid::instance().resetForTesting();
        registry_.SetRootKey(HKEY_CURRENT_USER);
    }
    void TearDown() override { CInstallGuid::instance().resetForTesting(); }

    // Reads the stored value in the given registry view; a missing value comes back as an empty
    // string, since the call's result is ignored.
    std::wstring stored(REGSAM view) {
        std::wstring value;
        DWORD type = 0;
        (void)registry_.GetStringValue(kKey, L"InstallGuid", value, type, KEY_READ | view);
        return value;
    }

    PULIB::CRegistry registry_;
};

// "v3" followed by an upper-case hex GUID with its four dashes: 2 + 36 = 38 characters, as the
// next test checks.
bool IsInstallGuid(const std::string& text) {
    return std::regex_match(
        text, std::regex("v3[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
}

TEST_F(InstallGuidTest, MakesTheGuidOnceInThe64BitView) {
    const std::string guid = CInstallGuid::instance().get();
    EXPECT_TRUE(IsInstallGuid(guid)) << guid;
    EXPECT_EQ(guid.size(), 38u);
    EXPECT_EQ(PULIB::WStringToUtf8(stored(KEY_WOW64_64KEY)), guid);

    // The cache answers later calls, whatever the registry holds now.
    ASSERT_EQ(registry_.SetValue(kKey, L"InstallGuid", L"changed", REG_SZ, KEY_WOW64_64KEY), 0);
    EXPECT_EQ(CInstallGuid::instance().get(), guid);
    // The next process reads the stored value.
    CInstallGuid::instance().resetForTesting();
    EXPECT_EQ(CInstallGuid::instance().get(), "changed");
}

TEST_F(InstallGuidTest, StoredValueIsReturnedAsItIs) {
    // Any stored text is returned without checking its form and is not rewritten.
    ASSERT_EQ(registry_.SetValue(kKey, L"InstallGuid", L"{6b29fc40-ca47}", REG_SZ, KEY_WOW64_64KEY),
              0);
    EXPECT_EQ(CInstallGuid::instance().get(), "{6b29fc40-ca47}");
    EXPECT_EQ(stored(KEY_WOW64_64KEY), L"{6b29fc40-ca47}");
}

TEST_F(InstallGuidTest, NoGuidIsStoredWhenNoneCanBeMade) {
    // With GUID creation off, get yields an empty string and nothing is written; the empty result
    // is not cached, so the next call tries again.
    standin::SetMachineSettingForTesting("guid_creation", "0");
    EXPECT_EQ(CInstallGuid::instance().get(), "");
    EXPECT_EQ(stored(KEY_WOW64_64KEY), L"");

    // The next call tries again.
    standin::SetMachineSettingForTesting("guid_creation", "1");
    const std::string guid = CInstallGuid::instance().get();
    EXPECT_TRUE(IsInstallGuid(guid)) << guid;
    EXPECT_EQ(PULIB::WStringToUtf8(stored(KEY_WOW64_64KEY)), guid);
}

TEST_F(InstallGuidTest, UnsavedGuidLivesOnlyInTheProcess) {
    // A hive that cannot be read or written: the user's registry is broken.
    const auto hive = halvorin_test::MachineFolder() / "registry" / "HKCU.json";
    // A folder where the hive file belongs makes the registry unusable. get still returns a valid
    // GUID, cached for the process, but after a reset a different one is made, since nothing was
    // stored.
    std::filesystem::create_directories(hive);
    const std::string first = CInstallGuid::instance().get();
    EXPECT_TRUE(IsInstallGuid(first)) << first;
    EXPECT_EQ(CInstallGuid::instance().get(), first);

    CInstallGuid::instance().resetForTesting();
    const std::string second = CInstallGuid::instance().get();
    EXPECT_TRUE(IsInstallGuid(second)) << second;
    EXPECT_NE(second, first);
}

}  // namespace
