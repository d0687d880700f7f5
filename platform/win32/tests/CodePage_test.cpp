/*
 * Checks the UTF-8 conversions between narrow and wide text. Each conversion first asks for the
 * needed size with a null buffer and then converts. A length of -1 counts the terminator, and
 * malformed bytes are either replaced or rejected on request. Every failure sets the last error.
 * Each failure case clears the last error first, so an error left by an earlier call cannot make a
 * case pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "windows.h"

namespace {

TEST(CodePageTest, CountsThenConvertsBothWays) {
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80";
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // Nine units, one per character of the wide literal below, including the one outside the Basic
    // Multilingual Plane, so a wide unit here holds a whole code point and not a surrogate pair.
    ASSERT_EQ(units, 9);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                  wide.data(), units),
              units);
    EXPECT_EQ(wide, std::wstring(L"Gr\u00FC\u00DF \u4F60\u597D \U0001F600"));

    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    ASSERT_EQ(bytes, static_cast<int>(utf8.size()));
    std::string back(static_cast<size_t>(bytes), '\0');
    ASSERT_EQ(
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, back.data(), bytes, nullptr, nullptr),
        bytes);
    EXPECT_EQ(back, utf8);
}

TEST(CodePageTest, MinusOneLengthIncludesTheTerminator) {
    WCHAR buffer[8] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, buffer, 8), 4);
    EXPECT_EQ(std::wstring(buffer), L"abc");
    // Filled with 'x' so that the string read below ends after "abc" only if the call really wrote
    // the terminator.
    char narrow[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"abc", -1, narrow, 8, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(narrow), "abc");
}

TEST(CodePageTest, InvalidInputBecomesReplacementCharacter) {
    const char invalid[] = {'a', static_cast<char>(0xFF), 'b'};
    WCHAR buffer[4] = {};
    // The 0xFF byte never occurs in UTF-8 and becomes one U+FFFD, so three bytes give three units.
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, invalid, 3, buffer, 4), 3);
    EXPECT_EQ(std::wstring(buffer, 3), std::wstring(L"a\uFFFDb"));
}

TEST(CodePageTest, InvalidInputFailsWhenAskedTo) {
    const char invalid[] = {'a', static_cast<char>(0xC3), 'b'};
    WCHAR buffer[4] = {};
    SetLastError(0);
    // 0xC3 starts a two-byte sequence but 'b' cannot continue it, so with MB_ERR_INVALID_CHARS the
    // call fails instead of replacing it; the same flag accepts the well-formed pair that follows
    // as one unit.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, invalid, 3, buffer, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3\xBC", 3, buffer, 4), 2);
    EXPECT_EQ(std::wstring(buffer, 2), std::wstring(L"a\u00FC"));
}

TEST(CodePageTest, FailuresSetTheLastError) {
    WCHAR small[2] = {};
    char narrow[4] = {};
    BOOL usedDefault = FALSE;
    struct Row {
        const char* name;
        std::function<int()> call;
        DWORD error;
    };
    // The lambdas capture the buffers by reference, so each call runs only inside the loop, right
    // after its SetLastError(0).
    const Row rows[] = {
        {"buffer too small", [&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 3, small, 2); },
         ERROR_INSUFFICIENT_BUFFER},
        {"zero input length", [&] { return MultiByteToWideChar(CP_UTF8, 0, "abc", 0, small, 2); },
         ERROR_INVALID_PARAMETER},
        {"null input", [&] { return MultiByteToWideChar(CP_UTF8, 0, nullptr, 3, small, 2); },
         ERROR_INVALID_PARAMETER},
        {"other code page", [&] { return MultiByteToWideChar(1252, 0, "abc", 3, small, 2); },
         ERROR_INVALID_PARAMETER},
        {"default character with UTF-8",
         [&] {
             return WideCharToMultiByte(CP_UTF8, 0, L"abc", 3, narrow, 4, nullptr, &usedDefault);
         },
         ERROR_INVALID_PARAMETER},
        {"narrow buffer too small",
         [&] {
             // Each U+00FC takes two bytes in UTF-8, so the three need six and the four-byte
             // buffer is too small.
             return WideCharToMultiByte(CP_UTF8, 0, L"\u00FC\u00FC\u00FC", 3, narrow, 4, nullptr,
                                        nullptr);
         },
         ERROR_INSUFFICIENT_BUFFER},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLastError(0);
        EXPECT_EQ(row.call(), 0);
        EXPECT_EQ(GetLastError(), row.error);
    }
}

}  // namespace
