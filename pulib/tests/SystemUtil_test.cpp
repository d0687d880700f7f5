/*
 * Tests the system helpers: module name and folder, the 64-bit program files folder, resource
 * lookup, GUID strings, UI language codes and the current time. The resources are registered
 * during static initialisation, so they exist before any test runs. Tests that change machine
 * settings or registry values first call FreshMachineFolder.
 */
#include "pulib/SystemUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "pulib/WindowsInclude.h"
#include "standin/machine.h"

namespace {

namespace fs = std::filesystem;

const char kResourceBytes[] = "embedded bytes";
// Two resources of type 256 are registered: PULIB_TEST holds the bytes including their terminating
// zero, and PULIB_EMPTY has size 0.
const bool kResourcesRegistered =
    standin::RegisterResource(&kResourcesRegistered, 256, L"PULIB_TEST", kResourceBytes,
                              sizeof(kResourceBytes)) &&
    standin::RegisterResource(&kResourcesRegistered, 256, L"PULIB_EMPTY", kResourceBytes, 0);

TEST(SystemUtilTest, ModuleNameAndFolderOfTheProgram) {
    char exe[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    const fs::path program(exe);
    EXPECT_EQ(PULIB::GetModuleName(nullptr), program.filename().wstring());
    // The folder form ends with a separator, while the name form is only the file name.
    EXPECT_EQ(PULIB::GetModuleDir(nullptr), program.parent_path().wstring() + L"/");
    EXPECT_EQ(PULIB::GetCurrentModuleName(), program.filename().wstring());
    EXPECT_EQ(PULIB::GetCurrentModuleDir(), program.parent_path().wstring() + L"/");
    // A handle that is not a loaded module gives an empty name.
    EXPECT_EQ(PULIB::GetModuleName(reinterpret_cast<HMODULE>(0x10)), L"");
}

TEST(SystemUtilTest, ProgramFilesFromTheRegistryElseTheSystemDrive) {
    halvorin_test::FreshMachineFolder();
    EXPECT_EQ(PULIB::GetProgramFiles64Dir(), standin::MachinePath("Program Files").wstring());

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                            KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueW(key, L"ProgramW6432Dir"), ERROR_SUCCESS);
    RegCloseKey(key);

    // Once ProgramW6432Dir is deleted, SystemDrive decides the result. An existing folder is
    // returned as is, while a missing folder or an unset variable gives an empty string.
    halvorin_test::TempDir drive;
    ::setenv("SystemDrive", drive.path().c_str(), 1);
    EXPECT_EQ(PULIB::GetProgramFiles64Dir(), drive.path().wstring());
    ::setenv("SystemDrive", (drive / "missing").c_str(), 1);
    EXPECT_EQ(PULIB::GetProgramFiles64Dir(), L"");
    ::unsetenv("SystemDrive");
    EXPECT_EQ(PULIB::GetProgramFiles64Dir(), L"");
}

TEST(SystemUtilTest, ResourceDataOfTheModule) {
    ASSERT_TRUE(kResourcesRegistered);
    HMODULE program = GetModuleHandleW(nullptr);
    uint32_t size = 0;
    const void* data = PULIB::LoadResourceData(program, 256, L"PULIB_TEST", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, sizeof(kResourceBytes));
    EXPECT_STREQ(static_cast<const char*>(data), kResourceBytes);

    // size is set to 7 to show that a missing name, a wrong type or an empty resource returns null
    // and leaves it untouched.
    size = 7;
    EXPECT_EQ(PULIB::LoadResourceData(program, 256, L"PULIB_MISSING", &size), nullptr);
    EXPECT_EQ(PULIB::LoadResourceData(program, 257, L"PULIB_TEST", &size), nullptr);
    EXPECT_EQ(PULIB::LoadResourceData(program, 256, L"PULIB_EMPTY", &size), nullptr);
    EXPECT_EQ(size, 7u);
}

TEST(SystemUtilTest, GuidStringIsUpperCaseVersionFour) {
    const std::string first = PULIB::CreateGuidString();
    const std::string second = PULIB::CreateGuidString();
    // Upper-case hex in 8-4-4-4-12 groups, with the version digit 4 and a variant digit of 8, 9, A
    // or B.
    const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    EXPECT_TRUE(std::regex_match(first, shape)) << first;
    EXPECT_TRUE(std::regex_match(second, shape)) << second;
    EXPECT_NE(first, second);
}

TEST(SystemUtilTest, GuidStringIsEmptyWhenNoGuidCanBeMade) {
    halvorin_test::FreshMachineFolder();
    // With GUID creation switched off, the result is empty rather than partial.
    standin::SetMachineSettingForTesting("guid_creation", "0");
    EXPECT_EQ(PULIB::CreateGuidString(), "");
}

TEST(SystemUtilTest, SystemLanguageCodes) {
    halvorin_test::FreshMachineFolder();
    struct Row {
        const char* id;
        const wchar_t* code;  // null: no code
    };
    // Several ids share zh_TW or zh_CN. For ids with no code, GetSystemLanguage returns false and
    // replaces "unchanged" with an empty string.
    const Row rows[] = {
        {"0x0404", L"zh_TW"}, {"0x0C04", L"zh_TW"}, {"0x1404", L"zh_TW"}, {"0x0804", L"zh_CN"},
        {"0x1004", L"zh_CN"}, {"0x7804", L"zh_CN"}, {"0x0004", L"zh_CN"}, {"0x0816", L"pt_BR"},
        {"0x0416", L"pt_BR"}, {"0x0409", L"en"},    {"0x0809", L"en"},    {"0x0C0A", L"es"},
        {"0x0401", L"ar"},    {"0x0407", L"de"},    {"0x040C", L"fr"},    {"0x0410", L"it"},
        {"0x0411", L"ja"},    {"0x0412", L"ko"},    {"0x0415", L"pl"},    {"0x0419", L"ru"},
        {"0x041E", L"th"},    {"0x041F", L"tr"},    {"0x0421", L"id"},    {"0x042A", L"vi"},
        {"0x0439", L"hi"},    {"0x043E", L"ms"},    {"0x0464", L"tl"},    {"0x0413", nullptr},
        {"0x0405", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        standin::SetMachineSettingForTesting("ui_language", row.id);
        std::wstring code = L"unchanged";
        EXPECT_EQ(PULIB::GetSystemLanguage(code), row.code != nullptr);
        EXPECT_EQ(code, row.code ? row.code : L"");
    }
}

TEST(SystemUtilTest, CurrentTimeInMilliseconds) {
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const uint64_t now = PULIB::GetCurrentTimeMs();
    const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // Bracketed by two system_clock readings, the value must be wall-clock milliseconds since the
    // epoch.
    EXPECT_GE(now, static_cast<uint64_t>(before));
    EXPECT_LE(now, static_cast<uint64_t>(after));
}

}  // namespace
