/*
 * Tests the plug-in API's stack helpers against a stack owned by the fixture. recordhost points
 * the helpers at a string size, a stack top and extra parameters; pushstring and pushint then add
 * entries at top_, and popstring, popstringn and popint take them off. Each test starts from a
 * 1024-character string size and an empty stack, and TearDown detaches the helpers again.
 */
#include "nsis/pluginapi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A host stack of this test's own: the plug-in side pushes into it and pops
// from it as it would from the installer's.
class PluginApiTest : public ::testing::Test {
protected:
    void SetUp() override { record(1024); }
    void TearDown() override {
        WCHAR text[8];
        // popstringn returns nonzero once the stack is empty, so this loop removes whatever a test
        // left pushed before the host is unrecorded.
        while (nsis::popstringn(text, 8) == 0) {
        }
        // Recording nulls detaches the helpers, so no later call reaches this fixture's top_ after
        // it is gone.
        nsis::recordhost(0, nullptr, nullptr, nullptr);
    }
    // Tests may call this again to change the string size mid-test, as the cut test does with 5.
    void record(int stringSize) { nsis::recordhost(stringSize, nullptr, &top_, &extra_); }
    // The top entry's text; "<empty>" when the stack is empty.
    std::wstring pop() {
        // popstring takes no length, so the buffer is sized to the 1024 that SetUp records.
        WCHAR text[1024] = {};
        return nsis::popstring(text) == 0 ? std::wstring(text) : L"<empty>";
    }

    nsis::stack_t* top_ = nullptr;
    nsis::extra_parameters extra_{};
};

TEST_F(PluginApiTest, PopIntConvertsHexOctalAndDecimal) {
    struct Row {
        const char* name;
        std::wstring text;
        int expected;
    } rows[] = {
        {"decimal", L"1234", 1234},
        {"negative decimal", L"-42", -42},
        {"zero", L"0", 0},
        {"hex lower", L"0x1f", 31},
        {"hex upper prefix and digits", L"0XFF", 255},
        {"hex stops at a non-hex digit", L"0x1g", 1},
        {"bare hex prefix", L"0x", 0},
        {"octal", L"017", 15},
        {"octal stops at 8", L"0178", 15},
        {"zero then 8 is decimal", L"08", 8},
        {"decimal stops at a letter", L"42abc", 42},
        {"minus applies to decimal only", L"-0x10", 0},
        {"plus sign is not a number", L"+5", 0},
        {"leading blank is not a number", L" 5", 0},
        {"empty", L"", 0},
        {"wraps above 32 bits", L"4294967295", -1},
        {"largest int", L"2147483647", 2147483647},
        {"hex wraps to negative", L"0xFFFFFFFE", -2},
        {"only the first 127 characters count", std::wstring(127, L'0') + L"7", 0},
        {"127 characters are read", std::wstring(126, L'0') + L"7", 7},
        {"long decimal is cut", L"1" + std::wstring(126, L'0') + L"1", 0},
    };
    // top_ being null after each pop shows popint removed the entry. For example, "0178" is read
    // as octal and stops at the 8, giving 017 = 15, and 127 zeros followed by 7 reads only the
    // zeros, giving 0.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        nsis::pushstring(row.text.c_str());
        EXPECT_EQ(nsis::popint(), row.expected);
        EXPECT_EQ(top_, nullptr);
    }
}

TEST_F(PluginApiTest, ParseIntMatchesPopInt) {
    EXPECT_EQ(nsis::parseint(L"0x10"), 16);
    EXPECT_EQ(nsis::parseint(L"010"), 8);
    EXPECT_EQ(nsis::parseint(L"-10"), -10);
    EXPECT_EQ(nsis::parseint(nullptr), 0);
}

TEST_F(PluginApiTest, PushAndPopKeepStackOrder) {
    nsis::pushstring(L"first");
    nsis::pushint(-7);
    EXPECT_EQ(pop(), L"-7");
    EXPECT_EQ(pop(), L"first");
    EXPECT_EQ(pop(), L"<empty>");
}

TEST_F(PluginApiTest, PushedTextIsCutToTheStringSize) {
    record(5);
    nsis::pushstring(L"abcdefgh");
    nsis::pushint(-123456);
    // A string size of 5 keeps 4 characters plus the terminator, so -123456 becomes "-123".
    EXPECT_EQ(pop(), L"-123");
    EXPECT_EQ(pop(), L"abcd");
}

TEST_F(PluginApiTest, PopStringNCutsButRemovesTheWholeEntry) {
    nsis::pushstring(L"below");
    nsis::pushstring(L"abcdef");
    WCHAR text[4];
    // A length of 4 copies 3 characters plus the terminator, yet the whole entry is popped.
    ASSERT_EQ(nsis::popstringn(text, 4), 0);
    EXPECT_EQ(std::wstring(text), L"abc");
    EXPECT_EQ(pop(), L"below");
}

TEST_F(PluginApiTest, EmptyStackLeavesTheDestinationAlone) {
    WCHAR text[8] = L"keep";
    EXPECT_EQ(nsis::popstring(text), 1);
    EXPECT_EQ(std::wstring(text), L"keep");
    EXPECT_EQ(nsis::popint(), 0);
}

TEST_F(PluginApiTest, NothingHappensBeforeTheHostIsRecorded) {
    // With no stack recorded, pushes are dropped and pops report an empty stack.
    nsis::recordhost(0, nullptr, nullptr, nullptr);
    nsis::pushstring(L"lost");
    nsis::pushint(3);
    WCHAR text[8] = L"keep";
    EXPECT_EQ(nsis::popstring(text), 1);
    EXPECT_EQ(std::wstring(text), L"keep");
    EXPECT_EQ(nsis::popint(), 0);
    EXPECT_EQ(top_, nullptr);
    EXPECT_EQ(nsis::hostextra(), nullptr);
}

TEST_F(PluginApiTest, RecordedValuesAreKept) {
    EXPECT_EQ(nsis::hoststringsize(), 1024);
    EXPECT_EQ(nsis::hostextra(), &extra_);
}

}  // namespace
