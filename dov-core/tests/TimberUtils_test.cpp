/*
 * Tests the timber helpers: a path's base name, a function name cut from compiler signature text,
 * printf-style formatting into narrow and wide strings, level letters, UTF-8 and wide conversion,
 * and recursive directory creation. The variadic `formatted` template builds a va_list from its
 * own arguments and reaches the va_list formatters through the `formatArgs` overloads, which pick
 * the narrow or wide formatter from the character type. Table-driven tests use SCOPED_TRACE, so a
 * failure names its row.
 */
#include "filelog/TimberUtils.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <filesystem>
#include <string>

#include "filelog/Leaf.h"
#include "halvorin_test/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Backslash separates on every platform (the Windows-style rows expect it); slash separates only
// where it is the native separator.
const bool kSlashIsNative = fs::path::preferred_separator == '/';

std::string formatArgs(const char* format, va_list args) {
    return timber::formatString(format, args);
}
std::wstring formatArgs(const wchar_t* format, va_list args) {
    return timber::formatWString(format, args);
}

// va_start needs a named last parameter, here `format`; the result is copied into `text` before
// va_end so that the list is closed on every return.
template <class Char>
std::basic_string<Char> formatted(const Char* format, ...) {
    va_list args;
    va_start(args, format);
    std::basic_string<Char> text = formatArgs(format, args);
    va_end(args);
    return text;
}

TEST(TimberUtilsTest, BaseName) {
    struct Row {
        const char* path;
        std::string expected;
    };
    // A trailing separator yields an empty name, and so does a null pointer or an empty path.
    const Row rows[] = {
        {"d:\\src\\app\\LauncherApp", "LauncherApp"},
        {"d:\\src\\app\\LauncherApp.cpp", "LauncherApp.cpp"},
        {"d:\\src\\", ""},
        {"LauncherApp.cpp", "LauncherApp.cpp"},
        {"", ""},
        {nullptr, ""},
        // The native separator splits too; elsewhere a slash is part of the name.
        {"src/app/main", kSlashIsNative ? "main" : "src/app/main"},
        {"/home/dev/src/main.cpp", kSlashIsNative ? "main.cpp" : "/home/dev/src/main.cpp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path ? row.path : "(null)");
        EXPECT_EQ(timber::baseName(row.path), row.expected);
    }
}

TEST(TimberUtilsTest, FunctionName) {
    struct Row {
        const char* compilerText;
        const char* expected;
    };
    // Expected results drop the return type, the parameters, qualifiers, template argument lists,
    // "[with ...]" suffixes and lambda suffixes. Operators keep their symbol, or their type for a
    // conversion. A returned function pointer or array type, as in "void (* ns::C::k(int))(int)",
    // still yields the inner qualified name, and text without parentheses passes unchanged.
    const Row rows[] = {
        {"void timber::FileTree::setLogDirPath(const string&, const string&)",
         "timber::FileTree::setLogDirPath"},
        {"static timber::Forest& timber::Forest::instance()", "timber::Forest::instance"},
        {"ns::inner::C::C()", "ns::inner::C::C"},
        {"ns::inner::C::~C()", "ns::inner::C::~C"},
        {"virtual std::map<int, std::vector<int> > ns::C::g()", "ns::C::g"},
        {"static const T* ns::TT<T>::h(U) [with U = double; T = int]", "ns::TT::h"},
        {"ns::C::f(const std::string&, int) const::<lambda()>", "ns::C::f"},
        {"bool ns::C::operator()(int)", "ns::C::operator()"},
        {"ns::C::operator bool() const", "ns::C::operator bool"},
        {"ns::C& ns::C::operator<<(int)", "ns::C::operator<<"},
        {"bool ns::C::operator<(const ns::C&) const", "ns::C::operator<"},
        {"std::function<void(int)> ns::make()", "ns::make"},
        {"decltype(auto) ns::C::h()", "ns::C::h"},
        {"decltype ((T() + 1)) ns::C::g(T) [with T = int; decltype ((T() + 1)) = int]", "ns::C::g"},
        {"static void (* ns::C::k(int))(int)", "ns::C::k"},
        {"void (ns::C::* ns::C::m())()", "ns::C::m"},
        {"int (& ns::C::a())[3]", "ns::C::a"},
        {"void (* ns::C::operator()(int))(int)", "ns::C::operator()"},
        {"ns::C::g<int>(int)::<lambda()>", "ns::C::g"},
        {"void {anonymous}::f()", "{anonymous}::f"},
        {"void (anonymous namespace)::f()", "(anonymous namespace)::f"},
        {"int main()", "main"},
        {"CLauncherApp::init", "CLauncherApp::init"},
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.compilerText);
        EXPECT_EQ(timber::functionName(row.compilerText), row.expected);
    }
    // A null pointer yields an empty name rather than a crash.
    EXPECT_EQ(timber::functionName(nullptr), "");
}

TEST(TimberUtilsTest, FormatCutsLongTextAndEmptiesOnEncodingError) {
    const std::string big(200000, 'n');
    // Output longer than the cap is cut to its first 102399 characters; the wide formatter below
    // keeps the same limit.
    EXPECT_EQ(formatted("%s", big.c_str()), big.substr(0, 102399));
    EXPECT_EQ(formatted("%d-%s", 7, "x"), "7-x");

    const std::wstring wideBig(200000, L'w');
    EXPECT_EQ(formatted(L"%ls", wideBig.c_str()), wideBig.substr(0, 102399));
    EXPECT_EQ(formatted(L"%ls %d", L"Enter Function", 2), L"Enter Function 2");
    EXPECT_EQ(formatted(L""), L"");
    // In the C locale a byte above 0x7F is no character.
    const char invalid[] = {'a', static_cast<char>(0xFF), '\0'};
    // A conversion failure empties the whole result; even the "a" before the bad byte is not kept.
    EXPECT_EQ(formatted(L"%s", invalid), L"");
}

TEST(TimberUtilsTest, LevelLetters) {
    // Indexed by level; level 0, level 8 and the negative level below all give "S".
    const char* const expected[] = {"S", "V", "D", "I", "W", "E", "F", "A", "S"};
    for (int level = 0; level <= 8; ++level) {
        EXPECT_STREQ(timber::levelLetter(level), expected[level]) << level;
    }
    EXPECT_STREQ(timber::levelLetter(-1), "S");
}

TEST(TimberUtilsTest, Utf8AndWideConversions) {
    const std::string utf8 = "Gr\xC3\xBC\xC3\x9F \xE4\xBD\xA0\xE5\xA5\xBD";
    const std::wstring wide = L"Gr\u00FC\u00DF \u4F60\u597D";
    EXPECT_EQ(timber::utf8ToWString(utf8), wide);
    // Both directions are checked against the same pair, so a round trip must reproduce the text
    // exactly.
    EXPECT_EQ(timber::wstringToUtf8(wide), utf8);
    EXPECT_EQ(timber::utf8ToWString(""), L"");
    EXPECT_EQ(timber::wstringToUtf8(L""), "");
}

TEST(TimberUtilsTest, MakeDirs) {
    halvorin_test::TempDir temp;
    const std::string root = temp.path().string();
    // Paths are built with the native separator, so makeDirs is tested on the form the platform
    // uses.
    const std::string sep(1, static_cast<char>(fs::path::preferred_separator));
    // A regular file that later rows hit as a leaf and as a parent; makeDirs must report failure
    // rather than go past it.
    ASSERT_TRUE(halvorin_test::WriteFile(temp / "file", "x"));
    struct Row {
        const char* name;
        std::string path;
        bool expected;
    };
    // An existing directory counts as success; a file anywhere in the path, or an empty path,
    // gives false.
    const Row rows[] = {
        {"missing parents", root + sep + "a" + sep + "b" + sep + "c", true},
        {"missing parents, trailing separator", root + sep + "d" + sep + "e" + sep, true},
        {"existing folder", root, true},
        {"a file in the way", root + sep + "file", false},
        {"a file as parent", root + sep + "file" + sep + "sub", false},
        {"empty path", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(timber::makeDirs(row.path), row.expected);
        // Only rows that succeed are checked on disk; u8path reads the string as UTF-8.
        if (row.expected) {
            EXPECT_TRUE(fs::is_directory(fs::u8path(row.path)));
        }
    }
}

}  // namespace
