/*
 * Exercises the emulated registry against a per-test machine folder. Each test writes keys and
 * values through RegCreateKeyExW and RegSetValueExW, then reads them back with RegOpenKeyExW,
 * RegQueryValueExW or RegGetValueA and checks both the status codes and the bytes. The helpers
 * wrap the pointer casts and byte counts the API wants. QueryString opens, reads and closes in one
 * call, so a view flag can be chosen for each read. Later tests also inspect the hive file on disk
 * and run two child processes against the same store.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "standin/machine.h"
#include "windows.h"
// After windows.h, as on Windows.
#include "shellapi.h"

namespace {

const BYTE* Bytes(const void* data) { return static_cast<const BYTE*>(data); }

DWORD WideSize(const std::wstring& text) {
    // Byte count including the terminator, as REG_SZ values are stored: L"32-bit" has 6
    // characters, so this gives (6 + 1) * sizeof(WCHAR).
    return static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
}

// Creates (or opens) a key for writing and reading; ASSERTs in the caller.
HKEY CreateKey(HKEY root, const wchar_t* path, REGSAM sam = KEY_ALL_ACCESS) {
    HKEY key = nullptr;
    // On failure the EXPECT records it and the null key is returned, so callers that need the key
    // check it themselves.
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, sam, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

// The key is opened with the caller's access mask, so KEY_WOW64_64KEY or KEY_WOW64_32KEY picks the
// view for this one read; value is assigned only on success and otherwise keeps what the caller
// had.
LSTATUS QueryString(HKEY root, const wchar_t* path, const wchar_t* name, REGSAM sam,
                    std::wstring& value) {
    HKEY key = nullptr;
    LSTATUS result = RegOpenKeyExW(root, path, 0, sam, &key);
    if (result != ERROR_SUCCESS) {
        return result;
    }
    WCHAR buffer[512] = {};
    // The size is in bytes, not characters, because RegQueryValueExW counts bytes.
    DWORD size = sizeof(buffer);
    result = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer),
                              &size);
    // The key is closed before the result is checked, so every path after a successful open
    // releases it.
    RegCloseKey(key);
    if (result == ERROR_SUCCESS) {
        value.assign(buffer);
    }
    return result;
}

class RegistryTest : public ::testing::Test {
protected:
    // Each test gets a fresh machine folder, so keys written by one test never reach the next and
    // the seeded values are back.
    void SetUp() override { halvorin_test::FreshMachineFolder(); }
};

TEST_F(RegistryTest, FreshMachineIsSeededInBothViews) {
    const std::wstring programFiles(
        standin::MachinePath("Program Files").wstring());
    // 0 is the default view and KEY_WOW64_64KEY the explicit 64-bit one; the seeded value must be
    // readable from both.
    for (REGSAM view : {0, KEY_WOW64_64KEY}) {
        SCOPED_TRACE(view);
        std::wstring value;
        ASSERT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                              L"ProgramW6432Dir", KEY_READ | view, value),
                  ERROR_SUCCESS);
        EXPECT_EQ(value, programFiles);
    }
    char build[32] = {};
    DWORD size = sizeof(build);
    ASSERT_EQ(RegGetValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                           "CurrentBuild", RRF_RT_REG_SZ, nullptr, build, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(build, "19045");
    // The narrow call counts bytes: the five characters of "19045" plus the terminator give 6.
    EXPECT_EQ(size, 6u);
}

TEST_F(RegistryTest, SoftwareOfTheMachineHasTwoViewsAndTheUsersHasOne) {
    // KEY_WRITE has no view flag, so under HKLM SOFTWARE this write is expected to land in the
    // 32-bit view, as the next three reads establish.
    HKEY key = CreateKey(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HalvorinTest", KEY_WRITE);
    ASSERT_NE(key, nullptr);
    const std::wstring text = L"32-bit";
    ASSERT_EQ(RegSetValueExW(key, L"View", 0, REG_SZ, Bytes(text.c_str()), WideSize(text)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    std::wstring value;
    // From the 64-bit view the value is absent at its own path but found under WOW6432Node, and
    // the 32-bit view finds it at the plain path.
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HalvorinTest", L"View",
                          KEY_READ | KEY_WOW64_64KEY, value),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\HalvorinTest", L"View",
                          KEY_READ | KEY_WOW64_64KEY, value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, text);
    // value already holds text from the previous read, so this check tests only the status.
    EXPECT_EQ(QueryString(HKEY_LOCAL_MACHINE, L"SOFTWARE\\HalvorinTest", L"View",
                          KEY_READ | KEY_WOW64_32KEY, value),
              ERROR_SUCCESS);

    // Software under HKCU has one view, so the 64-bit flag reads the same key just written.
    key = CreateKey(HKEY_CURRENT_USER, L"Software\\HalvorinTest", KEY_WRITE);
    ASSERT_EQ(RegSetValueExW(key, L"View", 0, REG_SZ, Bytes(text.c_str()), WideSize(text)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(QueryString(HKEY_CURRENT_USER, L"Software\\HalvorinTest", L"View",
                          KEY_READ | KEY_WOW64_64KEY, value),
              ERROR_SUCCESS);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirOwn) {
    // The key is created with mixed case and non-ASCII letters, then opened and read with every
    // name in other case, including the accented capitals.
    HKEY key = CreateKey(HKEY_CURRENT_USER, L"Software\\MixedCase\\Ünïcode");
    const DWORD number = 7;
    ASSERT_EQ(RegSetValueExW(key, L"ValueName", 0, REG_DWORD, Bytes(&number), sizeof(number)),
              ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\mixedcase\\ÜNÏCODE", 0, KEY_READ,
                            &again),
              ERROR_SUCCESS);
    DWORD read = 0;
    DWORD size = sizeof(read);
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(again, L"VALUENAME", nullptr, &type,
                               reinterpret_cast<LPBYTE>(&read), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(read, number);
    RegCloseKey(again);

    // The hive file must keep the names as first written, not as later looked up, so the original
    // spellings are searched for in its JSON text.
    const std::string hive =
        halvorin_test::ReadFile(standin::MachineRoot() / "registry" / "HKCU.json");
    EXPECT_NE(hive.find("\"MixedCase\""), std::string::npos);
    EXPECT_NE(hive.find("\"ValueName\""), std::string::npos);
}

TEST_F(RegistryTest, QueryFollowsTheSizeContract) {
    HKEY key = CreateKey(HKEY_CURRENT_USER, L"Software\\HalvorinTest");
    // No terminator, and a size that is no whole number of characters: kept as given.
    const char odd[] = {'a', 'b', 'c'};
    ASSERT_EQ(RegSetValueExW(key, L"Odd", 0, REG_SZ, Bytes(odd), sizeof(odd)), ERROR_SUCCESS);

    DWORD size = 0;
    DWORD type = 0;
    // A null data pointer asks for the size alone: 3 bytes, as stored, with no terminator added.
    EXPECT_EQ(RegQueryValueExW(key, L"Odd", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    BYTE small[2] = {};
    size = sizeof(small);
    // A buffer that is too small fails with ERROR_MORE_DATA and still sets size to the 3 bytes
    // needed.
    EXPECT_EQ(RegQueryValueExW(key, L"Odd", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);

    BYTE enough[8] = {};
    size = sizeof(enough);
    EXPECT_EQ(RegQueryValueExW(key, L"Odd", nullptr, nullptr, enough, &size), ERROR_SUCCESS);
    // With room to spare the value comes back byte for byte and size is still 3, so nothing is
    // appended.
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(std::memcmp(enough, odd, 3), 0);

    // A missing value and a missing key both report ERROR_FILE_NOT_FOUND; for the key the out
    // handle stays null.
    EXPECT_EQ(RegQueryValueExW(key, L"Missing", nullptr, nullptr, enough, &size),
              ERROR_FILE_NOT_FOUND);
    HKEY missing = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Missing", 0, KEY_READ, &missing),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandleDoesOnlyWhatItsAccessAllows) {
    // The key is created and closed at once, so the handles below are opened with exactly the
    // access they name.
    RegCloseKey(CreateKey(HKEY_CURRENT_USER, L"Software\\HalvorinTest"));
    const DWORD number = 1;

    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\HalvorinTest", 0, KEY_READ, &reader),
              ERROR_SUCCESS);
    // A KEY_READ handle may not set or delete values nor create a subkey; each attempt is refused
    // with ERROR_ACCESS_DENIED.
    EXPECT_EQ(RegSetValueExW(reader, L"X", 0, REG_DWORD, Bytes(&number), sizeof(number)),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(reader, L"X"), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExW(reader, L"Child", 0, nullptr, 0, KEY_READ, nullptr, &child, nullptr),
              ERROR_ACCESS_DENIED);
    RegCloseKey(reader);

    HKEY writer = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\HalvorinTest", 0, KEY_WRITE, &writer),
              ERROR_SUCCESS);
    // KEY_WRITE allows the set but not the read, not even a size-only query.
    EXPECT_EQ(RegSetValueExW(writer, L"X", 0, REG_DWORD, Bytes(&number), sizeof(number)),
              ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(writer, L"X", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);
    RegCloseKey(writer);
}

TEST_F(RegistryTest, OnlyKeysWithoutSubkeysCanBeDeleted) {
    // The handle in parent belongs to the Child key, which is created along with its parent path.
    HKEY parent = CreateKey(HKEY_CURRENT_USER, L"Software\\HalvorinTest\\Child");
    // HalvorinTest still has Child under it, so deleting it is refused; deleting the leaf works
    // once and then reports not found.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HalvorinTest"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HalvorinTest\\Child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\HalvorinTest\\Child"),
              ERROR_FILE_NOT_FOUND);
    DWORD size = 0;
    // The handle opened before the delete still exists but reports ERROR_KEY_DELETED for a read.
    EXPECT_EQ(RegQueryValueExW(parent, L"", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    RegCloseKey(parent);
}

TEST_F(RegistryTest, GetValueAConvertsChecksTypesAndExpands) {
    HKEY key = CreateKey(HKEY_CURRENT_USER, L"Software\\HalvorinTest");
    const std::wstring text = L"Grüße";
    const std::wstring expandable = L"%HALVORIN_REG_TEST%\\x;%UNSET_HALVORIN_VARIABLE%";
    const DWORD number = 22631;
    ASSERT_EQ(RegSetValueExW(key, L"Text", 0, REG_SZ, Bytes(text.c_str()), WideSize(text)),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, L"Expand", 0, REG_EXPAND_SZ, Bytes(expandable.c_str()),
                             WideSize(expandable)),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, L"Number", 0, REG_DWORD, Bytes(&number), sizeof(number)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ::setenv("HALVORIN_REG_TEST", "C:\\Games", 1);

    // HALVORIN_REG_TEST was set only after the values were written, so the expansion seen below
    // happens when the value is read.
    char buffer[128] = {};
    DWORD size = sizeof(buffer);
    DWORD type = 0;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\HalvorinTest", "Text", RRF_RT_REG_SZ,
                           &type, buffer, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer), "Grüße");
    // The narrow call returns UTF-8: G, r and e take one byte each and ü and ß two, so the size is
    // 7 + 1 for the terminator.
    EXPECT_EQ(size, std::string("Grüße").size() + 1);

    size = sizeof(buffer);
    // Asking for REG_SZ also accepts REG_EXPAND_SZ: the set variable is replaced, the unset one is
    // left as written, and the type comes back as REG_SZ.
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\HalvorinTest", "Expand", RRF_RT_REG_SZ,
                           &type, buffer, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(buffer), "C:\\Games\\x;%UNSET_HALVORIN_VARIABLE%");
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

    size = sizeof(buffer);
    // A REG_DWORD falls outside RRF_RT_REG_SZ, so the call refuses it by type.
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\HalvorinTest", "Number", RRF_RT_REG_SZ,
                           &type, buffer, &size),
              ERROR_UNSUPPORTED_TYPE);

    char small[4] = {'x', 'x', 'x', 'x'};
    size = sizeof(small);
    // With RRF_ZEROONFAILURE the 4-byte buffer, too small for the 8 bytes needed, is cleared to
    // zeros rather than left with its x marks, and size reports the need.
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Software\\HalvorinTest", "Text",
                           RRF_RT_REG_SZ | RRF_ZEROONFAILURE, &type, small, &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, std::string("Grüße").size() + 1);
    EXPECT_EQ(std::string(small, 4), std::string(4, '\0'));
    ::unsetenv("HALVORIN_REG_TEST");
}

TEST_F(RegistryTest, TwoProcessesWritingTheSameStoreLoseNothing) {
    const int kCount = 40;
    std::vector<HANDLE> children;
    // Two children are started, each asked to write kCount values named with its own prefix;
    // SEE_MASK_NOCLOSEPROCESS returns their process handles for the waits below.
    for (const wchar_t* prefix : {L"a", L"b"}) {
        const std::wstring parameters = L"regset " + std::wstring(prefix) + L" " +
                                        std::to_wstring(kCount);
        const std::string child = WIN32_TEST_CHILD;
        const std::wstring file(child.begin(), child.end());
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = file.c_str();
        info.lpParameters = parameters.c_str();
        ASSERT_TRUE(ShellExecuteExW(&info));
        children.push_back(info.hProcess);
    }
    // The parent writes its own c values while the children are still running, so three processes
    // write the same key at once.
    HKEY key = CreateKey(HKEY_CURRENT_USER, L"Software\\HalvorinTest");
    for (int i = 0; i < kCount; ++i) {
        const DWORD value = static_cast<DWORD>(i);
        ASSERT_EQ(RegSetValueExW(key, (L"c" + std::to_wstring(i)).c_str(), 0, REG_DWORD,
                                 Bytes(&value), sizeof(value)),
                  ERROR_SUCCESS);
    }
    for (HANDLE child : children) {
        // Each child gets up to 60 seconds and must exit with 0; code starts at 1 so that a failed
        // query cannot pass as success.
        ASSERT_EQ(WaitForSingleObject(child, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD code = 1;
        ASSERT_TRUE(GetExitCodeProcess(child, &code));
        EXPECT_EQ(code, 0u);
        CloseHandle(child);
    }
    // All 3 × 40 values must be present with value i, so no process lost another's writes;
    // 0xFFFFFFFF marks a value that was never filled in.
    for (const wchar_t* prefix : {L"a", L"b", L"c"}) {
        for (int i = 0; i < kCount; ++i) {
            DWORD value = 0xFFFFFFFF;
            DWORD size = sizeof(value);
            const std::wstring name = prefix + std::to_wstring(i);
            ASSERT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr,
                                       reinterpret_cast<LPBYTE>(&value), &size),
                      ERROR_SUCCESS)
                << "value " << std::string(name.begin(), name.end());
            EXPECT_EQ(value, static_cast<DWORD>(i));
        }
    }
    RegCloseKey(key);
}

}  // namespace
