/*
 * Tests the device queries of utils/Device.h against machine settings set through the standin test
 * hooks and a registry value. The queries covered are the operating system name and version, the
 * first MAC address, screen size, processor count and total memory. GUID texts and unique ids are
 * tested as well, including the case where GUIDs cannot be created.
 */
#include "utils/Device.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "halvorin_test/TestEnvironment.h"
#include "pulib/WindowsInclude.h"
#include "standin/machine.h"

namespace {

// Writes the CurrentBuild value under the Windows NT CurrentVersion key. The size counts the
// terminating null wide character. A failed ASSERT returns from this helper only, so the calling
// test goes on.
void SetCurrentBuild(const std::wstring& build) {
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                        nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, L"CurrentBuild", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(build.c_str()),
                             static_cast<DWORD>((build.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(DeviceTest, OsNameAndVersionFromKernelBuildOrReportedVersion) {
    struct Row {
        const char* osVersion;
        const wchar_t* build;
        const char* name;
        const char* version;
    };
    // Build 22631 gives Windows 11 and 19045 gives Windows 10, and an unreadable build with a 10.x
    // version still gives 10. The 6.x versions map by their minor number. 5.1 names XP but reports
    // version "1", and 6.0 is unknown with "-1".
    const Row rows[] = {
        {"10.0.22631", L"22631", "Microsoft Windows 11", "11"},
        {"10.0.19045", L"19045", "Microsoft Windows 10", "10"},
        {"10.0.19045", L"not a number", "Microsoft Windows 10", "10"},
        {"6.3.9600", L"9600", "Microsoft Windows 8.1", "8.1"},
        {"6.2.9200", L"9200", "Microsoft Windows 8", "8"},
        {"6.1.7601", L"7601", "Microsoft Windows 7", "7"},
        {"5.1.2600", L"2600", "Microsoft Windows XP", "1"},
        {"6.0.6002", L"6002", "unknown OperatingSystem.", "-1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.osVersion);
        standin::SetMachineSettingForTesting("os_version", row.osVersion);
        SetCurrentBuild(row.build);
        uint32_t major = 99;
        // The call succeeds only for the versions starting with 1, the 10.x rows here.
        EXPECT_EQ(n11::GetKernelMajorVersion(major), row.osVersion[0] == '1');
        EXPECT_EQ(n11::GetOsName(), row.name);
        EXPECT_EQ(n11::GetOsVersion(), row.version);
    }
}

TEST(DeviceTest, MacAddressIsTheFirstSixByteAddress) {
    struct Row {
        const char* adapters;
        const char* expected;
    };
    const Row rows[] = {
        {"lo=;fw0=01-02-03-04-05-06-07-08;eth0=00-1a-2b-3c-4d-5e;eth1=11-11-11-11-11-11",
         "00-1A-2B-3C-4D-5E"},
        {"lo=;fw0=01-02-03-04-05-06-07-08", ""},
        // Enough adapters that the first buffer is too small.
        {"a=;b=;c=;d=;e=;f=;g=;h=02-00-00-00-00-01", "02-00-00-00-00-01"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.adapters);
        standin::SetMachineSettingForTesting("network_adapters", row.adapters);
        EXPECT_EQ(n11::GetMacAddress(), row.expected);
    }
}

TEST(DeviceTest, ScreenProcessorsAndMemory) {
    standin::SetMachineSettingForTesting("screen_size", "2560x1440");
    standin::SetMachineSettingForTesting("processor_count", "6");
    standin::SetMachineSettingForTesting("total_memory", "17179869184");
    // The "x" of the setting becomes an asterisk in the result.
    EXPECT_EQ(n11::GetScreenSize(), "2560*1440");
    EXPECT_EQ(n11::GetProcessorCount(), 6u);
    uint64_t bytes = 0;
    ASSERT_TRUE(n11::GetTotalPhysicalMemory(bytes));
    EXPECT_EQ(bytes, 17179869184ULL);
}

TEST(DeviceTest, GuidTextsAndUniqueIds) {
    std::string guid;
    ASSERT_TRUE(n11::CreateGuidText(guid));
    // Version 4 GUIDs: the third group is "4" and three lower-case digits.
    EXPECT_TRUE(std::regex_match(
        guid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9a-f]{3}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << guid;
    std::string first;
    std::string second;
    // Unique ids are 32 lower-case hex digits, and two calls give different ids.
    ASSERT_TRUE(n11::CreateUniqueId(first));
    ASSERT_TRUE(n11::CreateUniqueId(second));
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_NE(first, second);
}

TEST(DeviceTest, NoGuidNoUniqueId) {
    // With GUID creation turned off in a fresh machine folder, both calls fail and leave their
    // output strings as they were.
    halvorin_test::FreshMachineFolder();
    standin::SetMachineSettingForTesting("guid_creation", "0");
    std::string guid = "before";
    EXPECT_FALSE(n11::CreateGuidText(guid));
    EXPECT_EQ(guid, "before");
    std::string id = "before";
    EXPECT_FALSE(n11::CreateUniqueId(id));
    EXPECT_EQ(id, "before");
}

}  // namespace
