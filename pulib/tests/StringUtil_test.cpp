/*
 * Table tests for the string helpers: replacing, splitting, printf-style formatting with a
 * 4095-character cut, ASCII-only lower-casing, and UTF-8 to wide conversion. Each row carries its
 * inputs and expected result, and SCOPED_TRACE names the failing row.
 */
#include "pulib/StringUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StringUtilTest, ReplaceAllNeverSearchesReplacedText) {
    struct Row {
        const wchar_t* text;
        const wchar_t* from;
        const wchar_t* to;
        const wchar_t* expected;
    };
    // Replacing "x" with "xx" gives "axxb" and does not loop on the new text; an empty search text
    // leaves the text unchanged.
    const Row rows[] = {
        {L"axb", L"x", L"xx", L"axxb"},    {L"aaa", L"a", L"b", L"bbb"},
        {L"abab", L"ab", L"", L""},        {L"abc", L"", L"z", L"abc"},
        {L"a\\b\\c", L"\\", L"/", L"a/b/c"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(row.text)));
        std::wstring text = row.text;
        PULIB::ReplaceAll(text, row.from, row.to);
        EXPECT_EQ(text, row.expected);
    }
}

TEST(StringUtilTest, SplitStringKeepsEmptyPiecesButNoneAtTheEnd) {
    struct Row {
        const wchar_t* text;
        const wchar_t* delimiter;
        std::vector<std::wstring> expected;
    };
    // Empty pieces before or between delimiters are kept, but a trailing delimiter adds none.
    // Empty text gives no pieces, an empty delimiter gives the whole text, and "::" is matched as
    // one delimiter.
    const Row rows[] = {
        {L"a,,b", L",", {L"a", L"", L"b"}},
        {L"a,b,", L",", {L"a", L"b"}},
        {L",a", L",", {L"", L"a"}},
        {L"", L",", {}},
        {L"a;b;;c;", L";", {L"a", L"b", L"", L"c"}},
        {L"a::b", L"::", {L"a", L"b"}},
        {L"ab", L"", {L"ab"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(row.text)));
        EXPECT_EQ(PULIB::SplitString(row.text, row.delimiter), row.expected);
    }
}

TEST(StringUtilTest, FormattingCutsAt4095) {
    EXPECT_EQ(PULIB::FormatString("%d-%s-%lu", 42, "x", static_cast<unsigned long>(7)),
              "42-x-7");
    const std::string longText(5000, 'y');
    // 5000 characters come back as the first 4095.
    EXPECT_EQ(PULIB::FormatString("%s", longText.c_str()), longText.substr(0, 4095));

    EXPECT_EQ(PULIB::FormatWString(L"%ls=%d", L"Grüße", 3), L"Grüße=3");
}

TEST(StringUtilTest, WideFormattingCutsLongTextAndEmptiesOnEncodingError) {
    // In the C locale a byte above 0x7F is no character.
    const char invalid[] = {'a', static_cast<char>(0xFF), '\0'};
    struct Row {
        const char* name;
        std::wstring argument;  // for %ls, unless narrow is set
        const char* narrow;     // for %s
        std::wstring expected;
    };
    const std::wstring longWide(5000, L'z');
    // Longer than any buffer the formatter grows to.
    const std::wstring hugeWide(size_t{3} << 20, L'h');
    const Row rows[] = {
        {"short", L"Grüße", nullptr, L"Grüße"},
        {"exactly 4095", longWide.substr(0, 4095), nullptr, longWide.substr(0, 4095)},
        {"5000 characters", longWide, nullptr, longWide.substr(0, 4095)},
        {"three million characters", hugeWide, nullptr, hugeWide.substr(0, 4095)},
        {"encoding error", L"", invalid, L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::wstring text = row.narrow ? PULIB::FormatWString(L"%s", row.narrow)
                                             : PULIB::FormatWString(L"%ls", row.argument.c_str());
        EXPECT_EQ(text, row.expected);
    }
}

TEST(StringUtilTest, ToLowerChangesOnlyAsciiCapitals) {
    EXPECT_EQ(PULIB::ToLower(std::string("ÄBC")), "Äbc");
    EXPECT_EQ(PULIB::ToLower(std::wstring(L"ÄBC.EXE")), L"Äbc.exe");
}

TEST(StringUtilTest, Utf8AndWideTextConvert) {
    EXPECT_EQ(PULIB::Utf8ToWString("Grüße 😀"), L"Grüße 😀");
    EXPECT_EQ(PULIB::WStringToUtf8(L"Grüße 😀"), "Grüße 😀");
    // Conversion stops at the embedded zero, so "ab\0cd" gives "ab".
    EXPECT_EQ(PULIB::Utf8ToWString(std::string("ab\0cd", 5)), L"ab");
    // An invalid byte becomes U+FFFD rather than ending the conversion.
    EXPECT_EQ(PULIB::Utf8ToWString("a\xFF" "b"), L"a\uFFFDb");
    EXPECT_EQ(PULIB::Utf8ToWString(""), L"");
    EXPECT_EQ(PULIB::WStringToUtf8(L""), "");
}

}  // namespace
