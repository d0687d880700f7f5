/*
 * Tests CGidMgr. The static gidFromFileName pulls a gid out of an installer file name, and
 * getGidFromFileName applies it to the running program's own name. setConfig fills the singleton
 * from startup values and falls back to that name for the gid. writeFile stores compact sorted
 * JSON in an enciphered file and keeps any earlier file when it fails. SetUp clears the shared
 * fields and plants a fresh log recorder.
 */
#include "datamgr/GidMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "DataFileTool.h"
#include "filelog/Leaf.h"
#include "halvorin_test/TempDir.h"
#include "timber_test/RecordingTree.h"

namespace {

using halvorin_app_test::PathFile;
using timber_test::RecordingTree;

class GidMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgr().gid_.clear();
        mgr().gameId_ = 0;
        mgr().subChannelName_.clear();
        log_ = RecordingTree::plantAlone();
    }
    void TearDown() override { timber::Forest::instance().uprootAll(); }
    static CGidMgr& mgr() { return CGidMgr::getInstance(); }

    std::shared_ptr<RecordingTree> log_;
};

TEST_F(GidMgrTest, TakesTheGidFromTheInstallerName) {
    struct Row {
        const wchar_t* name;
        const wchar_t* gid;
    } rows[] = {
        {L"Game_Launcher_abc123.exe", L"abc123"},
        {L"Game_Launcher_abc123 (1).exe", L"abc123"},
        {L"Game_Launcher_abc123(2).exe", L"abc123"},
        {L"Game_Launcher_1.0.3.exe", L""},
        {L"Game_Launcher_1.0.3.7.exe", L""},
        {L"Game_Launcher_01.0.3.exe", L"01.0.3"},
        {L"Game_Launcher_setup.exe", L""},
        {L"Game_Launcher_A.exe", L""},
        {L"Game_Launcher_snapshot.exe", L""},
        {L"Game_Launcher_Setup.exe", L"Setup"},
        {L"GameLauncher.exe", L""},
        {L"Game_Launcher_1203.exe", L""},
        {L"Game_Launcher_-7.exe", L"-7"},
        {L"Game_Launcher_abc123", L"abc123"},
        {L"Game__abc.exe", L"abc"},
        {L"Game_.exe", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name, row.name + wcslen(row.name)));
        // The gid is the text after the last underscore, with ".exe" and a copy suffix such as "
        // (1)" or "(2)" removed. It is empty when there is no underscore or no text, for a three-
        // or four-part version like "1.0.3" (though "01.0.3" is kept), and for the game id itself
        // ("1203"). It is also empty for some words such as "setup", "snapshot" and "A", while
        // "Setup" is kept, so that check is case-sensitive.
        EXPECT_EQ(CGidMgr::gidFromFileName(row.name, 1203), row.gid);
    }
    // The id check compares the number: "-7" passes against 1203 but not against -7.
    EXPECT_EQ(CGidMgr::gidFromFileName(L"Game_Launcher_-7.exe", -7), L"");
}

// The test program's name ends in "_test", so the gid taken from it is "test".
TEST_F(GidMgrTest, ReadsTheRunningProgramsName) {
    // This test program is halvorin_app_test.
    EXPECT_EQ(mgr().getGidFromFileName(0), L"test");
}

TEST_F(GidMgrTest, SetConfigTakesTheStartupValues) {
    // "12ab" again gives 12 from its leading digits.
    EXPECT_TRUE(mgr().setConfig(L"sub", L"12ab", L"gid1", 0));
    EXPECT_EQ(mgr().subChannelName_, "sub");
    EXPECT_EQ(mgr().gameId_, 12);
    EXPECT_EQ(mgr().gid_, "gid1");

    // No gid: the installer's name gives it.
    EXPECT_TRUE(mgr().setConfig(L"", L"", L"", 0));
    EXPECT_EQ(mgr().gid_, "test");
    EXPECT_EQ(mgr().gameId_, 12);
}

TEST_F(GidMgrTest, GameIdThatIsNoNumberIsRejected) {
    for (const wchar_t* text : {L"ab", L"99999999999999999999", L" "}) {
        SCOPED_TRACE(std::string(text, text + wcslen(text)));
        mgr().gameId_ = 5;
        // The refused game id makes setConfig fail, yet the gid is still taken.
        EXPECT_FALSE(mgr().setConfig(L"sub", text, L"g", 0));
        EXPECT_EQ(mgr().gameId_, 5);
        EXPECT_EQ(mgr().gid_, "g");
    }
    // One error for each refused text.
    EXPECT_EQ(log_->count(timber::Error), 3u);
}

TEST_F(GidMgrTest, WritesCompactSortedJson) {
    halvorin_test::TempDir dir;
    mgr().gid_ = "abc123";
    mgr().gameId_ = 1001;
    mgr().subChannelName_ = "sub_ch";
    ASSERT_TRUE(mgr().writeFile((dir / "gid.dat").wstring()));
    EXPECT_EQ(mgr().GetFilePath(), (dir / "gid.dat").wstring());
    std::string text;
    ASSERT_TRUE(PathFile(dir / "gid.dat").ReadFromFile(text, true));
    // Keys are sorted and written without spaces.
    EXPECT_EQ(text, R"({"game_id":1001,"gid":"abc123","sub_channel_name":"sub_ch"})");

    // The tool reads what the installer wrote.
    ASSERT_EQ(
        halvorin_app_test::RunDataFileTool({"decipher", halvorin_app_test::Native(dir / "gid.dat"),
                                            halvorin_app_test::Native(dir / "gid.json")}),
        0);
    // The tool's decipher yields the same plain text that PathFile read.
    EXPECT_EQ(halvorin_test::ReadFile(dir / "gid.json"), text);
}

TEST_F(GidMgrTest, WriteFailuresKeepTheOldFile) {
    halvorin_test::TempDir dir;
    mgr().gid_ = "old";
    ASSERT_TRUE(mgr().writeFile((dir / "gid.dat").wstring()));
    const std::string before = halvorin_test::ReadFile(dir / "gid.dat");

    // Invalid UTF-8 makes the JSON step fail, so the old file is kept and one error is logged.
    mgr().gid_ = "bad \xff utf-8";
    EXPECT_FALSE(mgr().writeFile((dir / "gid.dat").wstring()));
    EXPECT_EQ(halvorin_test::ReadFile(dir / "gid.dat"), before);
    EXPECT_EQ(log_->count(timber::Error), 1u);

    mgr().gid_ = "new";
    // An empty path, and a path inside a folder that does not exist, both fail.
    EXPECT_FALSE(mgr().writeFile(L""));
    EXPECT_FALSE(mgr().writeFile((dir / "missing" / "gid.dat").wstring()));
}

}  // namespace
