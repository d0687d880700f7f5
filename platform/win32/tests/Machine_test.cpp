/*
 * Tests machine-wide state kept for the test environment. A fresh test folder becomes the machine
 * root and is also exported through HALVORIN_MACHINE. Settings answer a default until set and keep
 * only the last value per key. Journals return their lines in append order, and debug output
 * reaches a sink only while one is installed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "halvorin_test/TestEnvironment.h"
#include "standin/machine.h"
#include "windows.h"

namespace {

TEST(MachineTest, RootFollowsTheTestFolder) {
    const auto folder = halvorin_test::FreshMachineFolder();
    EXPECT_EQ(standin::MachineRoot(), folder);
    EXPECT_EQ(std::string(std::getenv("HALVORIN_MACHINE")), folder.string());
}

TEST(MachineTest, SettingsKeepTheLastValuePerKey) {
    halvorin_test::FreshMachineFolder();
    EXPECT_EQ(standin::GetMachineSetting("ui_language", "none"), "none");
    standin::SetMachineSettingForTesting("ui_language", "1033");
    // This key shares a prefix with ui_language, so the checks below only pass if lookups match
    // whole keys and neither write overwrites the other.
    standin::SetMachineSettingForTesting("ui_language_x", "1");
    standin::SetMachineSettingForTesting("ui_language", "2052");
    EXPECT_EQ(standin::GetMachineSetting("ui_language"), "2052");
    EXPECT_EQ(standin::GetMachineSetting("ui_language_x"), "1");
}

TEST(MachineTest, JournalKeepsLinesInOrder) {
    halvorin_test::FreshMachineFolder();
    standin::AppendJournal("test", "one");
    standin::AppendJournal("test", "two");
    EXPECT_EQ(standin::ReadJournalForTesting("test"), "one\ntwo\n");
}

TEST(MachineTest, DebugOutputGoesToTheSinkWhenAsked) {
    std::string seen;
    standin::SetDebugOutputSinkForTesting([&](const std::string& text) { seen += text; });
    OutputDebugStringA("[downloader] a");
    OutputDebugStringW(L" b");
    standin::SetDebugOutputSinkForTesting(nullptr);
    // This is written after the sink was cleared, so it must not appear in seen; the expected text
    // holds only the two earlier writes.
    OutputDebugStringA("quiet");
    EXPECT_EQ(seen, "[downloader] a b");
}

}  // namespace
