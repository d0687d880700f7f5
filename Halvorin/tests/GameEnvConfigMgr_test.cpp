/*
 * Tests the CGameEnvConfigMgr singleton. setConfig and setGameId parse wide-string inputs into its
 * fields, and configFileName builds the file name from the game id. writeFile serialises the
 * fields as compact JSON with sorted keys into an enciphered file that the tool can decipher.
 * SetUp resets the shared fields, because the singleton survives between tests, and plants a fresh
 * RecordingTree so that log lines can be checked; TearDown uproots it.
 */
#include "datamgr/GameEnvConfigMgr.h"

#include <gtest/gtest.h>

#include <string>

#include "DataFileTool.h"
#include "filelog/Leaf.h"
#include "halvorin_test/TempDir.h"
#include "timber_test/RecordingTree.h"

namespace {

using halvorin_app_test::PathFile;
using timber_test::RecordingTree;

class GameEnvConfigMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        mgr().envId_.clear();
        mgr().gameId_ = 0;
        mgr().channelName_.clear();
        mgr().publishedGames_.clear();
        log_ = RecordingTree::plantAlone();
    }
    void TearDown() override { timber::Forest::instance().uprootAll(); }
    static CGameEnvConfigMgr& mgr() { return CGameEnvConfigMgr::getInstance(); }

    // Deciphers the file through PathFile and returns its plain text; a failed read counts as a
    // test failure and yields an empty string.
    std::string written(const std::filesystem::path& path) {
        std::string text;
        EXPECT_TRUE(PathFile(path).ReadFromFile(text, true));
        return text;
    }

    std::shared_ptr<RecordingTree> log_;
};

TEST_F(GameEnvConfigMgrTest, SetConfigTakesTheValues) {
    // "12ab" parses as 12: the leading digits are taken and the rest ignored, which the
    // "12_conf.dat" name confirms.
    EXPECT_TRUE(mgr().setConfig(L"env1", L"12ab", L"chan", L"[1]"));
    EXPECT_EQ(mgr().envId_, "env1");
    EXPECT_EQ(mgr().gameId_, 12);
    EXPECT_EQ(mgr().channelName_, "chan");
    EXPECT_EQ(mgr().publishedGames_, "[1]");
    EXPECT_EQ(mgr().configFileName(), L"12_conf.dat");

    // Empty texts keep the env id, channel and game id; the published games follow.
    EXPECT_FALSE(mgr().setConfig(L"", L"", L"", L""));
    EXPECT_EQ(mgr().envId_, "env1");
    EXPECT_EQ(mgr().channelName_, "chan");
    EXPECT_EQ(mgr().gameId_, 12);
    EXPECT_TRUE(mgr().publishedGames_.empty());
}

TEST_F(GameEnvConfigMgrTest, GameIdThatIsNoNumberLeavesTheId) {
    EXPECT_FALSE(mgr().setGameId(L"ab"));
    // A number out of range is refused just like text with no digits, and each refusal logs one
    // error.
    EXPECT_FALSE(mgr().setGameId(L"99999999999999999999"));
    EXPECT_EQ(mgr().gameId_, 0);
    EXPECT_EQ(log_->count(timber::Error), 2u);
    // Leading spaces and a minus sign are accepted.
    EXPECT_TRUE(mgr().setGameId(L"  -3"));
    EXPECT_EQ(mgr().gameId_, -3);
}

// `levels` arrays, each inside the one before: 2 => "[[]]".
std::string Nested(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST_F(GameEnvConfigMgrTest, WritesTheConfiguration) {
    // Keys come out sorted and without spaces, so published_games is always last.
    const std::string head = R"({"channel_name":"chan","env_id":"env1","game_id":12,)";
    struct Row {
        const char* name;
        std::string publishedGames;
        std::string expected;
    } rows[] = {
        {"nested 64 levels", Nested(64), head + R"("published_games":)" + Nested(64) + "}"},
        {"nested 65 levels", Nested(65), head + R"("published_games":null})"},
        {"array", R"([{"id": 1}, 2])",
         R"({"channel_name":"chan","env_id":"env1","game_id":12,"published_games":[{"id":1},2]})"},
        {"not JSON", "[1,",
         R"({"channel_name":"chan","env_id":"env1","game_id":12,"published_games":null})"},
        {"empty", "", R"({"channel_name":"chan","env_id":"env1","game_id":12})"},
    };
    halvorin_test::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The published games are passed empty and then set directly, so the raw text reaches
        // writeFile unparsed.
        ASSERT_TRUE(mgr().setConfig(L"env1", L"12", L"chan", L""));
        mgr().publishedGames_ = row.publishedGames;
        const auto path = dir.path() / mgr().configFileName();
        // writeFile parses publishedGames_: 64 levels of nesting are written as they are, while 65
        // levels or text that is not JSON become null, and an empty text drops the key.
        ASSERT_TRUE(mgr().writeFile(path.wstring()));
        EXPECT_EQ(written(path), row.expected);
        // The logged line carries the exact JSON that was written.
        EXPECT_TRUE(log_->has(timber::Info, "save game config:" + row.expected));
    }
    // The tool reads it as well.
    ASSERT_EQ(halvorin_app_test::RunDataFileTool({"decipher",
                                                  halvorin_app_test::Native(dir / "12_conf.dat"),
                                                  halvorin_app_test::Native(dir / "conf.json")}),
              0);
    // Every row wrote the same 12_conf.dat, so the file now holds the last row, "empty".
    EXPECT_EQ(halvorin_test::ReadFile(dir / "conf.json"), rows[4].expected);
    EXPECT_TRUE(
        log_->has(timber::Error, "published games nest deeper than 64 levels; written as null"));
}

TEST_F(GameEnvConfigMgrTest, RefusesToWriteWithoutAGameId) {
    halvorin_test::TempDir dir;
    // gameId_ is 0 after SetUp, which writeFile refuses before it creates any file.
    EXPECT_FALSE(mgr().writeFile((dir / "0_conf.dat").wstring()));
    EXPECT_TRUE(log_->has(timber::Error, "gameId is invalid"));
    EXPECT_FALSE(std::filesystem::exists(dir / "0_conf.dat"));
    mgr().gameId_ = 12;
    // An empty path is refused even when the game id is valid.
    EXPECT_FALSE(mgr().writeFile(L""));
}

TEST_F(GameEnvConfigMgrTest, BadTextIsLoggedAndKeepsTheOldFile) {
    halvorin_test::TempDir dir;
    const auto path = dir / "12_conf.dat";
    ASSERT_TRUE(mgr().setConfig(L"env1", L"12", L"chan", L""));
    ASSERT_TRUE(mgr().writeFile(path.wstring()));
    const std::string before = halvorin_test::ReadFile(path);

    // 0xff never appears in valid UTF-8, so serialising fails; the earlier file must stay byte for
    // byte as it was, with exactly one error logged.
    mgr().channelName_ = "bad \xff utf-8";
    EXPECT_FALSE(mgr().writeFile(path.wstring()));
    EXPECT_EQ(halvorin_test::ReadFile(path), before);
    EXPECT_EQ(log_->count(timber::Error), 1u);
}

}  // namespace
