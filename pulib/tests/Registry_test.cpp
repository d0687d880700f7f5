/*
 * Tests CRegistry's string and DWORD reads, writes and deletes, mostly under HKEY_CURRENT_USER.
 * Each test starts from FreshMachineFolder. SetRaw writes values directly with RegSetValueExW, so
 * reads can be checked against types and sizes that CRegistry itself would not write. The last
 * argument of each call is an access mask, and KEY_WOW64_64KEY in it selects the 64-bit view.
 */
#include "pulib/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "halvorin_test/TestEnvironment.h"
#include "pulib/WindowsInclude.h"

namespace {

const wchar_t* const kKey = L"SOFTWARE\\Microsoft\\orsand\\test";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        halvorin_test::FreshMachineFolder();
        registry_.SetRootKey(HKEY_CURRENT_USER);
    }

    // Stores raw bytes, as another program might have written them.
    void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        // The key is created if it is absent, opened with write access only.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        // An ASSERT in this void helper returns only from the helper, so the test goes on to the
        // checks that follow.
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    PULIB::CRegistry registry_;
};

TEST_F(RegistryTest, LongStringIsReadThroughTheSecondQuery) {
    const std::wstring text(300, L'x');
    ASSERT_EQ(registry_.SetValue(kKey, L"long", text, REG_SZ, KEY_WOW64_64KEY), ERROR_SUCCESS);
    std::wstring value;
    // type starts at 99 so the check shows that the read set it.
    DWORD type = 99;
    ASSERT_EQ(registry_.GetStringValue(kKey, L"long", value, type, KEY_READ | KEY_WOW64_64KEY),
              ERROR_SUCCESS);
    EXPECT_EQ(value, text);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
}

TEST_F(RegistryTest, StringTypesKeepTheirText) {
    // Five characters are stored, ending in a double terminator; the read keeps the embedded zero
    // but drops the final one, giving "a\0b\0".
    const std::wstring multi(L"a\0b\0\0", 5);
    SetRaw(L"multi", REG_MULTI_SZ, multi.data(), static_cast<DWORD>(multi.size() * sizeof(WCHAR)));
    ASSERT_EQ(registry_.SetValue(kKey, L"expand", L"%PATH%\\bin", REG_EXPAND_SZ, 0),
              ERROR_SUCCESS);
    const std::wstring unterminated = L"abc";
    // Stored as 6 bytes with no terminator; the read still gives "abc".
    SetRaw(L"unterminated", REG_SZ, unterminated.data(),
           static_cast<DWORD>(unterminated.size() * sizeof(WCHAR)));
    // One byte is less than one wide character, so this value reads as empty text.
    SetRaw(L"short", REG_SZ, "a", 1);
    SetRaw(L"empty", REG_SZ, nullptr, 0);

    struct Row {
        const wchar_t* name;
        std::wstring text;
        DWORD type;
    };
    const Row rows[] = {
        {L"multi", std::wstring(L"a\0b\0", 4), REG_MULTI_SZ},
        {L"expand", L"%PATH%\\bin", REG_EXPAND_SZ},
        {L"unterminated", L"abc", REG_SZ},
        {L"short", L"", REG_SZ},
        {L"empty", L"", REG_SZ},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(row.name)));
        // value starts as "before", so an empty result proves the read replaced it.
        std::wstring value = L"before";
        DWORD type = 99;
        ASSERT_EQ(registry_.GetStringValue(kKey, row.name, value, type, KEY_READ), ERROR_SUCCESS);
        EXPECT_EQ(value, row.text);
        EXPECT_EQ(type, row.type);
    }
}

TEST_F(RegistryTest, WrongTypesAndMissingNamesLeaveTheValue) {
    ASSERT_EQ(registry_.SetValue(kKey, L"text", L"12", REG_SZ, 0), ERROR_SUCCESS);
    const DWORD number = 0x01020304;
    SetRaw(L"number", REG_DWORD, &number, sizeof(number));
    const std::vector<BYTE> big(2000, 1);
    SetRaw(L"big", REG_BINARY, big.data(), static_cast<DWORD>(big.size()));

    // value starts at 77. A REG_SZ value leaves it unchanged yet returns success, and a REG_DWORD
    // value sets it. A 2000-byte binary value returns ERROR_MORE_DATA, and a missing name or key
    // returns ERROR_FILE_NOT_FOUND, all without changing it.
    DWORD value = 77;
    EXPECT_EQ(registry_.GetDwordValue(kKey, L"text", value, 0), ERROR_SUCCESS);
    EXPECT_EQ(value, 77u);
    EXPECT_EQ(registry_.GetDwordValue(kKey, L"number", value, 0), ERROR_SUCCESS);
    EXPECT_EQ(value, number);
    value = 77;
    EXPECT_EQ(registry_.GetDwordValue(kKey, L"big", value, 0), ERROR_MORE_DATA);
    EXPECT_EQ(registry_.GetDwordValue(kKey, L"missing", value, 0), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry_.GetDwordValue(L"SOFTWARE\\Missing", L"number", value, 0),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, 77u);

    std::wstring text = L"before";
    DWORD type = 99;
    // Reading a REG_DWORD as a string succeeds, keeps the text and reports type 0.
    EXPECT_EQ(registry_.GetStringValue(kKey, L"number", text, type, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(text, L"before");
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(registry_.GetStringValue(kKey, L"missing", text, type, KEY_READ),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(registry_.GetStringValue(L"SOFTWARE\\Missing", L"x", text, type, KEY_READ),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(text, L"before");
}

TEST_F(RegistryTest, TheTwoViewsOfTheMachineAreApart) {
    registry_.SetRootKey(HKEY_LOCAL_MACHINE);
    const wchar_t* key = L"SOFTWARE\\Halvorin\\View";
    // "64" goes only to the 64-bit view, so a plain read cannot see it. After "32" is written to
    // the default view, each view returns its own value.
    ASSERT_EQ(registry_.SetValue(key, L"which", L"64", REG_SZ, KEY_WOW64_64KEY), ERROR_SUCCESS);
    std::wstring value;
    DWORD type = 0;
    EXPECT_EQ(registry_.GetStringValue(key, L"which", value, type, KEY_READ),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(registry_.SetValue(key, L"which", L"32", REG_SZ, 0), ERROR_SUCCESS);
    ASSERT_EQ(registry_.GetStringValue(key, L"which", value, type, KEY_READ | KEY_WOW64_64KEY),
              ERROR_SUCCESS);
    EXPECT_EQ(value, L"64");
    ASSERT_EQ(registry_.GetStringValue(key, L"which", value, type, KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(value, L"32");
}

TEST_F(RegistryTest, DeleteValuesAndKeys) {
    ASSERT_EQ(registry_.SetValue(L"SOFTWARE\\Halvorin\\Parent\\Child", L"v", L"1", REG_SZ, 0),
              ERROR_SUCCESS);
    EXPECT_EQ(registry_.Delete(L"SOFTWARE\\Halvorin\\Parent\\Child", L"v", false, 0),
              ERROR_SUCCESS);
    EXPECT_EQ(registry_.Delete(L"SOFTWARE\\Halvorin\\Parent\\Child", L"v", false, 0),
              ERROR_FILE_NOT_FOUND);
    // The bool picks deleting a key over a value. A key that still has a subkey gives
    // ERROR_ACCESS_DENIED, and it can be deleted once the child is gone.
    EXPECT_EQ(registry_.Delete(L"SOFTWARE\\Halvorin", L"Parent", true, 0), ERROR_ACCESS_DENIED);
    EXPECT_EQ(registry_.Delete(L"SOFTWARE\\Halvorin\\Parent", L"Child", true, 0), ERROR_SUCCESS);
    EXPECT_EQ(registry_.Delete(L"SOFTWARE\\Halvorin", L"Parent", true, 0), ERROR_SUCCESS);
    EXPECT_EQ(registry_.Delete(L"SOFTWARE\\Missing", L"x", true, 0), ERROR_FILE_NOT_FOUND);
}

}  // namespace
