/*
 * Tests the machine facts that the emulated system calls report: GUID creation, COM activation of
 * the network list manager, the UI language, environment variable sizes, the file time base,
 * version and hardware figures, and the adapter list. Most answers come from machine settings
 * written with SetMachineSettingForTesting, often after FreshMachineFolder resets them. Each test
 * checks a default answer and an overridden one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "halvorin_test/TestEnvironment.h"
#include "standin/machine.h"
#include "windows.h"
// After windows.h, as on Windows.
#include "netlistmgr.h"
#include "winsock2.h"
#include "iphlpapi.h"
#include "objbase.h"
#include "wininet.h"
#include "winver.h"

namespace {

TEST(SystemTest, GuidsAreRandomVersionFour) {
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        GUID guid{};
        ASSERT_EQ(CoCreateGuid(&guid), S_OK);
        // Version 4 puts 4 in the top nibble of Data3, and the RFC 4122 variant sets the top two
        // bits of Data4[0] to 10.
        EXPECT_EQ(guid.Data3 & 0xF000, 0x4000);
        EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
        seen.insert(std::string(reinterpret_cast<const char*>(&guid), sizeof(guid)));
    }
    // All 64 GUIDs, compared as raw bytes, must differ.
    EXPECT_EQ(seen.size(), 64u);
}

TEST(SystemTest, GuidCreationFailsWhenTheMachineSaysSo) {
    halvorin_test::FreshMachineFolder();
    standin::SetMachineSettingForTesting("guid_creation", "0");
    GUID guid{};
    // Data1 is preset so the failing call can be seen to leave the GUID untouched.
    guid.Data1 = 7;
    EXPECT_EQ(CoCreateGuid(&guid), E_FAIL);
    EXPECT_EQ(guid.Data1, 7u);
    standin::SetMachineSettingForTesting("guid_creation", "1");
    EXPECT_EQ(CoCreateGuid(&guid), S_OK);
}

// The network list manager's answer through COM, as product code asks it.
HRESULT AskNetworkList(VARIANT_BOOL& connected) {
    // The class is created as IUnknown and then queried for INetworkListManager, in two steps as
    // product code does; the first failing HRESULT is returned and connected is left as it was.
    IUnknown* unknown = nullptr;
    HRESULT result = CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL,
                                      IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (FAILED(result)) {
        return result;
    }
    INetworkListManager* manager = nullptr;
    result = unknown->QueryInterface(IID_INetworkListManager, reinterpret_cast<void**>(&manager));
    if (SUCCEEDED(result)) {
        result = manager->get_IsConnectedToInternet(&connected);
        manager->Release();
    }
    unknown->Release();
    return result;
}

TEST(SystemTest, ConnectivityFollowsTheMachineSettings) {
    halvorin_test::FreshMachineFolder();
    VARIANT_BOOL connected = VARIANT_FALSE;
    // Before CoInitializeEx the activation fails with CO_E_NOTINITIALIZED.
    EXPECT_EQ(AskNetworkList(connected), CO_E_NOTINITIALIZED);

    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // A repeated call with the same apartment gives S_FALSE and still counts as an initialization,
    // so this CoUninitialize and the one after the loop balance both, and COM stays initialized
    // through the rows.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    CoUninitialize();

    struct Row {
        const char* connectedSetting;
        const char* wininetSetting;
        HRESULT created;
        VARIANT_BOOL answer;
        BOOL wininet;
    };
    // An empty setting stays unset, and by default both answers are connected; "0" turns both off
    // unless wininet_connected is "1"; "unavailable" makes activation fail with
    // REGDB_E_CLASSNOTREG while WinINet still reports connected.
    const Row rows[] = {
        {"", "", S_OK, VARIANT_TRUE, TRUE},
        {"0", "", S_OK, VARIANT_FALSE, FALSE},
        {"0", "1", S_OK, VARIANT_FALSE, TRUE},
        {"unavailable", "", REGDB_E_CLASSNOTREG, VARIANT_FALSE, TRUE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.connectedSetting + std::string("/") + row.wininetSetting);
        halvorin_test::FreshMachineFolder();
        if (*row.connectedSetting) {
            standin::SetMachineSettingForTesting("connected", row.connectedSetting);
        }
        if (*row.wininetSetting) {
            standin::SetMachineSettingForTesting("wininet_connected", row.wininetSetting);
        }
        // connected is reset for each row, so a failed activation is seen to leave it at
        // VARIANT_FALSE.
        connected = VARIANT_FALSE;
        EXPECT_EQ(AskNetworkList(connected), row.created);
        EXPECT_EQ(connected, row.answer);
        DWORD flags = 0;
        EXPECT_EQ(InternetGetConnectedState(&flags, 0), row.wininet);
    }
    CoUninitialize();
}

TEST(SystemTest, UiLanguageFromTheSettingElseTheLocale) {
    halvorin_test::FreshMachineFolder();
    const char* saved[] = {std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")};
    const std::string keep[] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "",
                                saved[2] ? saved[2] : ""};
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    struct Row {
        const char* lang;
        LANGID expected;
    };
    // With LC_ALL and LC_MESSAGES unset, LANG alone decides; codeset and modifier are ignored, and
    // an unknown, C or empty locale falls back to 0x0409.
    const Row rows[] = {
        {"zh_TW.UTF-8", 0x0404}, {"zh_HK", 0x0C04},     {"zh_CN.UTF-8", 0x0804},
        {"zh", 0x0804},          {"pt_PT.UTF-8", 0x0816}, {"pt_BR", 0x0416},
        {"nl_NL.UTF-8", 0x0413}, {"fil_PH", 0x0464},    {"de_AT.UTF-8@euro", 0x0C07},
        {"C.UTF-8", 0x0409},     {"xx_YY", 0x0409},     {"", 0x0409},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lang);
        ::setenv("LANG", row.lang, 1);
        EXPECT_EQ(GetUserDefaultUILanguage(), row.expected);
    }
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    // LC_ALL, set now, wins over LANG.
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
    // The ui_language setting overrides the locale and is read as hex with 0x or as decimal: 1054
    // is 4 × 256 + 30, that is 0x041E.
    standin::SetMachineSettingForTesting("ui_language", "0x0C04");
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0C04);
    standin::SetMachineSettingForTesting("ui_language", "1054");
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x041E);

    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // Each variable is restored to its saved text, or unset if it was absent.
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) {
            ::setenv(names[i], keep[i].c_str(), 1);
        } else {
            ::unsetenv(names[i]);
        }
    }
}

TEST(SystemTest, EnvironmentVariableSizes) {
    ::setenv("HALVORIN_ENV_TEST", "Grüße", 1);
    WCHAR buffer[16] = {};
    // Grüße is 5 characters; when it fits, the returned count excludes the terminator.
    EXPECT_EQ(GetEnvironmentVariableW(L"HALVORIN_ENV_TEST", buffer, 16), 5u);
    EXPECT_EQ(std::wstring(buffer), L"Grüße");
    // A 5-character buffer cannot also hold the terminator, so the call returns the 6 characters
    // needed instead.
    EXPECT_EQ(GetEnvironmentVariableW(L"HALVORIN_ENV_TEST", buffer, 5), 6u);
    // An unset variable returns 0 and sets ERROR_ENVVAR_NOT_FOUND.
    EXPECT_EQ(GetEnvironmentVariableW(L"HALVORIN_ENV_UNSET", buffer, 16), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    ::unsetenv("HALVORIN_ENV_TEST");
}

TEST(SystemTest, SystemTimeCountsFrom1601) {
    FILETIME time{};
    GetSystemTimeAsFileTime(&time);
    // FILETIME splits a count of 100-nanosecond ticks into two 32-bit halves.
    const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The constant is the tick count from 1601 to 1970, and 10,000,000 ticks make a second, so the
    // result is Unix seconds, compared with system_clock within 2.
    const auto seconds = static_cast<int64_t>((ticks - 116444736000000000ULL) / 10000000ULL);
    EXPECT_LE(std::abs(seconds - now), 2);
}

TEST(SystemTest, VersionFactsFollowTheMachineSettings) {
    standin::SetMachineSettingForTesting("os_version", "6.3.9600");
    DWORD handle = 7;
    // handle starts at 7 so that the check below can see the call set it to 0.
    const DWORD size = GetFileVersionInfoSizeW(L"C:\\Windows\\System32\\KERNEL32.dll", &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::string block(size, '\0');
    // The bare module name finds the same version block as the full System32 path.
    ASSERT_TRUE(GetFileVersionInfoW(L"kernel32.dll", 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
    // From os_version 6.3.9600, the major version fills the high 16 bits and the minor the low,
    // giving (6 << 16) | 3.
    EXPECT_EQ(fixed->dwFileVersionMS, (6u << 16) | 3u);
    EXPECT_EQ(GetFileVersionInfoSizeW(L"/no/such/file.dll", &handle), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    OSVERSIONINFOW version{};
    // GetVersionExW here and GlobalMemoryStatusEx below both fail until the caller sets the
    // structure's size field.
    EXPECT_FALSE(GetVersionExW(&version));
    version.dwOSVersionInfoSize = sizeof(version);
    ASSERT_TRUE(GetVersionExW(&version));
    EXPECT_EQ(version.dwMajorVersion, 6u);
    EXPECT_EQ(version.dwMinorVersion, 3u);
    EXPECT_EQ(version.dwBuildNumber, 9600u);

    standin::SetMachineSettingForTesting("screen_size", "2560x1440");
    standin::SetMachineSettingForTesting("processor_count", "12");
    standin::SetMachineSettingForTesting("total_memory", "17179869184");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 2560);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1440);
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, 12u);
    MEMORYSTATUSEX memory{};
    EXPECT_FALSE(GlobalMemoryStatusEx(&memory));
    memory.dwLength = sizeof(memory);
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    // 17179869184 is 2^34 bytes, 16 GiB, reported unchanged.
    EXPECT_EQ(memory.ullTotalPhys, 17179869184ULL);
}

TEST(SystemTest, AdaptersShareTheCallersBuffer) {
    // Each entry is name=address; an empty address gives length 0, six dash-separated bytes give
    // length 6, and eight colon-separated bytes give length 8.
    standin::SetMachineSettingForTesting("network_adapters",
                                         "lo=;eth0=00-1A-2B-3C-4D-5E;fw0=01:02:03:04:05:06:07:08");
    ULONG size = 16;
    std::vector<unsigned char> small(size);
    // A 16-byte buffer is too small, so the call fails with ERROR_BUFFER_OVERFLOW and sets size to
    // what is needed, which is more than three bare structures because names and addresses share
    // the same buffer.
    ASSERT_EQ(GetAdaptersAddresses(AF_UNSPEC, 0, nullptr,
                                   reinterpret_cast<PIP_ADAPTER_ADDRESSES>(small.data()), &size),
              static_cast<ULONG>(ERROR_BUFFER_OVERFLOW));
    ASSERT_GT(size, 3 * sizeof(IP_ADAPTER_ADDRESSES));
    // ULONGLONG elements give the structures 8-byte alignment, and the + 1 rounds size up to whole
    // elements.
    std::vector<ULONGLONG> buffer(size / sizeof(ULONGLONG) + 1);
    auto* first = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data());
    ASSERT_EQ(GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, first, &size),
              static_cast<ULONG>(ERROR_SUCCESS));
    std::vector<std::string> seen;
    // The adapters form a list linked through Next, in the order the setting gives them.
    for (auto* adapter = first; adapter != nullptr; adapter = adapter->Next) {
        seen.push_back(std::string(adapter->AdapterName) + "/" +
                       std::to_string(adapter->PhysicalAddressLength));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"lo/0", "eth0/6", "fw0/8"}));
    // The sixth byte of eth0's address is the last one of 00-1A-2B-3C-4D-5E.
    EXPECT_EQ(first->Next->PhysicalAddress[5], 0x5E);
}

}  // namespace
