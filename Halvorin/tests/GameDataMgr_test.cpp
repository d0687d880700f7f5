/*
 * Tests how the CGameDataMgr singleton loads an enciphered gameinfo.dat into gameInfos_. It covers
 * every field of a well-formed entry, fields left at their defaults, a missing list that clears
 * the games, wrongly shaped JSON that leaves the previous list alone while init still succeeds,
 * and unreadable files that make init fail. A Sentinel entry placed before init shows whether init
 * replaced the list.
 */
#include "datamgr/GameDataMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "DataFileTool.h"
#include "halvorin_test/TempDir.h"

namespace {

using halvorin_app_test::PathFile;

class GameDataMgrTest : public ::testing::Test {
protected:
    // The singleton keeps its list across tests, so each test starts from an empty one.
    void SetUp() override { mgr().gameInfos_.clear(); }
    static CGameDataMgr& mgr() { return CGameDataMgr::getInstance(); }

    // Writes `json` as an enciphered gameinfo.dat and reads it.
    bool init(const std::string& json) {
        const auto path = dir_ / "gameinfo.dat";
        // EXPECT rather than ASSERT because fatal assertions need a void function; a failed write
        // still lets init run and report its own result.
        EXPECT_TRUE(PathFile(path).WriteToFile(json, true));
        return mgr().init(path.wstring());
    }

    halvorin_test::TempDir dir_;
};

// A recognisable entry put in the list before init, so a test can tell whether init replaced the
// list.
GameInfo Sentinel() {
    GameInfo info;
    info.exeName = "sentinel.exe";
    return info;
}

TEST_F(GameDataMgrTest, ReadsEveryField) {
    // Unknown keys, "extra" inside a game and "other" at the top, are ignored rather than
    // rejected.
    ASSERT_TRUE(init(R"({"gameInfos_": [
        {"gameId": 7, "envId": "e", "appId": 8, "exeName": "g.exe", "installPath": "C:\\G",
         "versionCode": 9, "version": "1.2", "linkName": "Game", "extra": true},
        {"gameId": 10}], "other": 1})"));
    ASSERT_EQ(mgr().gameInfos_.size(), 2u);
    const GameInfo& first = mgr().gameInfos_[0];
    EXPECT_EQ(first.gameId, 7);
    EXPECT_EQ(first.envId, "e");
    EXPECT_EQ(first.appId, 8);
    EXPECT_EQ(first.exeName, "g.exe");
    EXPECT_EQ(first.installPath, "C:\\G");
    EXPECT_EQ(first.versionCode, 9);
    EXPECT_EQ(first.version, "1.2");
    EXPECT_EQ(first.linkName, "Game");
    const GameInfo& second = mgr().gameInfos_[1];
    EXPECT_EQ(second.gameId, 10);
    // Fields absent from the second entry keep GameInfo's defaults: empty strings and zero
    // numbers.
    EXPECT_TRUE(second.linkName.empty());
    EXPECT_EQ(second.appId, 0);
    // init remembers the path it read, and GetFilePath reports it back.
    EXPECT_EQ(mgr().GetFilePath(), (dir_ / "gameinfo.dat").wstring());
}

TEST_F(GameDataMgrTest, MissingListGivesNoGames) {
    mgr().gameInfos_ = {Sentinel()};
    // A top-level object without gameInfos_ counts as an empty list, so the sentinel is dropped.
    ASSERT_TRUE(init(R"({"games": []})"));
    EXPECT_TRUE(mgr().gameInfos_.empty());
}

TEST_F(GameDataMgrTest, WrongShapesKeepTheListAsItWas) {
    struct Row {
        const char* name;
        const char* json;
    } rows[] = {
        {"one bad game", R"({"gameInfos_": [{"gameId": 1}, {"gameId": "1"}]})"},
        {"null field", R"({"gameInfos_": [{"linkName": null}]})"},
        {"game not an object", R"({"gameInfos_": [{"gameId": 1}, 5]})"},
        {"list not an array", R"({"gameInfos_": {"gameId": 1}})"},
        {"top not an object", R"([{"gameId": 1}])"},
        {"not JSON", "{gameInfos_"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        mgr().gameInfos_ = {Sentinel()};
        // The file itself was readable, so init succeeds even when its content is rejected.
        EXPECT_TRUE(init(row.json));  // read, whatever the JSON held
        // One bad entry discards the whole list, not only that entry, so the sentinel survives
        // alone.
        ASSERT_EQ(mgr().gameInfos_.size(), 1u);
        EXPECT_EQ(mgr().gameInfos_[0].exeName, "sentinel.exe");
    }
}

TEST_F(GameDataMgrTest, UnreadableFileFails) {
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "plain.dat", R"({"gameInfos_": []})"));
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "empty.dat", ""));
    // A missing file, a plain JSON file that is not enciphered, and an empty file each make init
    // return false without touching the list.
    for (const char* name : {"missing.dat", "plain.dat", "empty.dat"}) {
        SCOPED_TRACE(name);
        mgr().gameInfos_ = {Sentinel()};
        EXPECT_FALSE(mgr().init((dir_ / name).wstring()));
        EXPECT_EQ(mgr().gameInfos_.size(), 1u);
    }
}

TEST_F(GameDataMgrTest, ReadsAFileMadeByTheTool) {
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "gameinfo.json",
                                         R"({"gameInfos_":[{"gameId":3,"linkName":"G"}]})"));
    ASSERT_EQ(halvorin_app_test::RunDataFileTool(
                  {"encipher", halvorin_app_test::Native(dir_ / "gameinfo.json"),
                   halvorin_app_test::Native(dir_ / "gameinfo.dat")}),
              0);
    // A file enciphered by the tool reads exactly like one written through PathFile.
    ASSERT_TRUE(mgr().init((dir_ / "gameinfo.dat").wstring()));
    ASSERT_EQ(mgr().gameInfos_.size(), 1u);
    EXPECT_EQ(mgr().gameInfos_[0].gameId, 3);
    EXPECT_EQ(mgr().gameInfos_[0].linkName, "G");
}

}  // namespace
