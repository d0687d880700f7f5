/*
 * Table and spot tests for the n11 text helpers: URL encoding with extra safe bytes, joining a
 * code with a message, integer formatting, ASCII-only upper-casing, in-place replacement,
 * lower-case MD5 hex and UTC date formatting.
 */
#include "utils/Text.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(TextTest, UrlEncodeKeepsUnreservedAndSafeBytes) {
    struct Row {
        const char* name;
        std::string text;
        std::string safe;
        std::string expected;
    };
    // `safe` only adds bytes that stay as they are, and '~' stays in every row; the last row
    // passes an explicit length so that its leading NUL is kept as a byte instead of ending the
    // literal.
    const Row rows[] = {
        {"reserved bytes", "a b&c=d~e", "", "a%20b%26c%3Dd~e"},
        {"extra safe bytes", "a b&c=d~e", "=&", "a%20b&c=d~e"},
        {"UTF-8 bytes", "\xC3\xA9", "", "%C3%A9"},
        {"unreserved", "AZaz09-_.~", "", "AZaz09-_.~"},
        {"control and high bytes", std::string("\x00\x7F\xFF", 3), "", "%00%7F%FF"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(n11::UrlEncode(row.text, row.safe), row.expected);
    }
}

TEST(TextTest, SmallTextHelpers) {
    EXPECT_EQ(n11::JoinCode(7, "couldn't connect"), "7#couldn't connect");
    EXPECT_EQ(n11::ToString(-5), "-5");
    EXPECT_EQ(n11::ToString(9007199254740993LL), "9007199254740993");
    // Only ASCII letters change; the two-byte UTF-8 sequence passes through unchanged.
    EXPECT_EQ(n11::ToUpper("ab\xC3\xA9z-1"), "AB\xC3\xA9Z-1");

    // The literal holds backslash-n twice, not newlines: "x" to "xx" gives "axxb\\n\\n" without
    // looping over the inserted text, each two-character "\\n" becomes one space, and an empty
    // pattern leaves the text as it is.
    std::string text = "axb\\n\\n";
    n11::ReplaceAll(text, "x", "xx");
    n11::ReplaceAll(text, "\\n", " ");
    n11::ReplaceAll(text, "", "never");
    EXPECT_EQ(text, "axxb  ");
}

TEST(TextTest, Md5HexIsLowerCaseDigest) {
    EXPECT_EQ(n11::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(n11::Md5Hex("The quick brown fox jumps over the lazy dog"),
              "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(TextTest, FormatDateTimeIsUtc) {
    EXPECT_EQ(n11::FormatDateTime(0), "1970-01-01 00:00:00");
    EXPECT_EQ(n11::FormatDateTime(1709622489), "2024-03-05 07:08:09");
    // A leap day, so February's 29th day must be handled.
    EXPECT_EQ(n11::FormatDateTime(951782400), "2000-02-29 00:00:00");
    // With no argument the current time is used, so only the shape is checked.
    EXPECT_TRUE(
        std::regex_match(n11::FormatDateTime(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

}  // namespace
