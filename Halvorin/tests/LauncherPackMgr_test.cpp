/*
 * Tests of CLauncherPackMgr, which reads a launcher package description from a file (Init) or a
 * text (parse). The description is either a static list or an API answer, and it fills six fields:
 * download URL, version, version code, pack size, MD5 and update strategy. The fixture base gives
 * the singleton, a scratch folder dir_, a recording log tree and the fixture files under
 * "launcherpack". Failures leave the fields as they were and log an Error line. Every parsed text
 * is logged at Error level with user information removed from its URLs.
 */
#include "datamgr/LauncherPackMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>

#include "PlainFileReaderTest.h"
#include "filelog/Leaf.h"

namespace {

using timber_test::RecordingTree;

// The package fields of the reader: download URL, version, version code,
// pack size, MD5 and update strategy.
using Pack = std::tuple<std::string, std::string, int64_t, int64_t, std::string, int>;

// The fields right after resetForTesting: version code -1, strategy 1, everything else empty or
// zero.
const Pack kInitial{"", "", -1, 0, "", 1};

Pack UrlAndCode(const std::string& url, int64_t code) { return {url, "", code, 0, "", 1}; }

class LauncherPackMgrTest : public halvorin_app_test::PlainFileReaderTest<CLauncherPackMgr> {
protected:
    // Gathers the six fields into one tuple so that a single EXPECT_EQ compares them all and
    // prints them all on a mismatch.
    static Pack fields() {
        const CLauncherPackMgr& m = mgr();
        return {m.downloadUrl_, m.version_, m.versionCode_,
                m.packSize_,    m.packMd5_, m.updateStrategy_};
    }
    static std::filesystem::path list(const std::string& name) {
        return fixture("launcherpack", name);
    }
};

// The rows show that an API answer read as a static list fails, while a static list read as an API
// answer still fills the fields. They also show that a fractional version code keeps -1 while the
// URL is taken. Extreme and negative numbers are stored as they are, path-like texts are stored
// unchanged, and a leading byte order mark is accepted.
TEST_F(LauncherPackMgrTest, ReadsTheListsInTheirFiles) {
    const Pack fromStatic{"https://dl.example.com/launcher/Launcher_2.3.1.exe",
                          "2.3.1",
                          1234,
                          73400320,
                          "0cc175b9c0f1b6a831c399e269772661",
                          2};
    const Pack fromApi{"https://api.example.com/pack/Launcher_2.4.0.exe",
                       "2.4.0",
                       1300,
                       1024,
                       "92eb5ffee6ae2fec3ad71c777531578f",
                       0};
    const Pack huge{"", "", -1, INT64_MAX, "", 1};
    const Pack negative{"", "", INT64_MIN, -1, "", 1};
    const Pack pathTexts{"https://dl.example.com/a/..%2F..%2F..%2FWindows%2FLauncher.exe",
                         "..\\..\\Windows",
                         3,
                         0,
                         "C:\\Windows\\System32\\cmd.exe",
                         1};
    const Pack plain = UrlAndCode("https://x/L.exe", 9);

    struct Row {
        const char* file;
        bool isApi;
        bool result;
        Pack expected;
        const char* errorLine;  // logged at Error level, or null
    } rows[] = {
        {"static.json", false, true, fromStatic, nullptr},
        {"api.json", true, true, fromApi, nullptr},
        {"api.json", false, false, kInitial, "parse failed."},
        {"static.json", true, true, fromStatic, nullptr},
        {"api_failed_root_version.json", true, true,
         UrlAndCode("https://dl.example.com/Launcher_1.0.exe", 7), nullptr},
        {"api_without_version.json", true, true, kInitial, nullptr},
        {"api_null_data.json", true, true, kInitial, nullptr},
        {"api_code_text.json", true, false, kInitial, "parse failed."},
        {"api_code_fraction.json", true, false, kInitial, "parse failed."},
        {"api_without_data.json", true, true, plain, nullptr},
        {"wrong_types.json", false, true, kInitial, nullptr},
        {"wrong_shapes.json", false, true, kInitial, nullptr},
        {"fraction_code.json", false, true, UrlAndCode("https://x/L.exe", -1), nullptr},
        {"huge_values.json", false, true, huge, nullptr},
        {"negative_values.json", false, true, negative, nullptr},
        {"overflowing_number.json", false, false, kInitial, "jsonstr is null."},
        {"path_texts.json", false, true, pathTexts, nullptr},
        {"empty_version.json", false, true, kInitial, nullptr},
        {"null_version.json", false, true, kInitial, nullptr},
        {"array_version.json", false, true, kInitial, nullptr},
        {"without_version.json", false, false, kInitial, "parse failed."},
        {"top_array.json", false, false, kInitial, "parse failed."},
        {"top_text.json", false, false, kInitial, "parse failed."},
        {"null.json", false, false, kInitial, "jsonstr is null."},
        {"truncated.json", false, false, kInitial, "jsonstr is null."},
        {"html.json", true, false, kInitial, "jsonstr is null."},
        {"bom.json", false, true, plain, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + (row.isApi ? " as API answer" : " as static list"));
        // Resetting and replanting for each row makes the field check and the Error count cover
        // only that row.
        mgr().resetForTesting();
        log_ = RecordingTree::plantAlone();
        EXPECT_EQ(mgr().Init(list(row.file).wstring(), row.isApi), row.result);
        EXPECT_EQ(fields(), row.expected);
        // The path is remembered as given even when reading or parsing fails.
        EXPECT_EQ(mgr().GetFilePath(), list(row.file).wstring());
        if (row.errorLine != nullptr) {
            EXPECT_TRUE(log_->has(timber::Error, row.errorLine));
        }
        // Only the text itself is logged for a list that parsed.
        EXPECT_EQ(log_->count(timber::Error), row.errorLine != nullptr ? 2u : 1u);
    }
}

TEST_F(LauncherPackMgrTest, LogsTheTextAndTracesInit) {
    const std::string text = R"({"latest_version":{"version_code":1}})";
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "launcherpack.json", text));
    ASSERT_TRUE(mgr().Init((dir_ / "launcherpack.json").wstring(), false));
    // The whole text is logged at Error level inside "jsonData is [...]." on success too.
    EXPECT_TRUE(log_->has(timber::Error, "jsonData is [" + text + "]."));
    EXPECT_TRUE(log_->has(timber::Verbose, "Enter Function"));
    EXPECT_TRUE(log_->has(timber::Verbose, "Exit Function"));
}

// The list comes from outside, and its package URL may carry a password:
// the logged text shows every URL without its user information, however its
// JSON escapes the characters, while the package is still fetched with it.
TEST_F(LauncherPackMgrTest, LoggedTextShowsNoPasswordOfItsUrls) {
    // The field must keep the URL with its user information, since the package is fetched with it.
    const std::string signedIn = "https://u:pw-0@h/L.exe";
    struct Row {
        const char* name;
        std::string text;
        std::string shown;  // what the line shows between its brackets
        bool parses;
    };
    const Row rows[] = {
        {"plain", R"({"latest_version":{"download_url":"https://u:pw-0@h/L.exe"}})",
         R"({"latest_version":{"download_url":"https://h/L.exe"}})", true},
        {"slashes escaped", R"({"latest_version":{"download_url":"https:\/\/u:pw-0@h\/L.exe"}})",
         R"({"latest_version":{"download_url":"https://h/L.exe"}})", true},
        {"@ escaped", R"({"latest_version":{"download_url":"https://u:pw-0\u0040h/L.exe"}})",
         R"({"latest_version":{"download_url":"https://h/L.exe"}})", true},
        {"in a member of its own", R"({"mirror":"http://u:pw-0@m/","latest_version":{}})",
         R"({"mirror":"http://m/","latest_version":{}})", true},
        {"no JSON", R"(download "https://u:pw-0@h/L.exe" {)", R"(download "https://h/L.exe" {)",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log_ = RecordingTree::plantAlone();
        mgr().resetForTesting();
        // parse is called directly, so no file is involved; false selects the static-list reading.
        EXPECT_EQ(mgr().parse(row.text, false), row.parses);
        EXPECT_TRUE(log_->has(timber::Error, "jsonData is [" + row.shown + "]."));
        // No record of any level may contain the password, whatever escaping the text used.
        for (const auto& entry : log_->entries) {
            EXPECT_EQ(entry.text.find("pw-0"), std::string::npos) << entry.text;
        }
        // The stored URL is checked only for rows that name download_url and parse.
        if (row.text.find("download_url") != std::string::npos && row.parses) {
            EXPECT_EQ(mgr().downloadUrl_, signedIn);
        }
    }
}

TEST_F(LauncherPackMgrTest, FileThatCannotBeReadFails) {
    const std::string valid = R"({"latest_version":{"download_url":"https://x/L.exe"}})";
    // A zero byte first makes the read text empty, so that file counts as unreadable, just like an
    // empty file.
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "empty.json", ""));
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "zero.json", std::string(1, '\0') + valid));
    ASSERT_TRUE(halvorin_test::WriteFile(dir_ / "folder" / "inner.json", valid));
    struct Row {
        const char* name;
        std::wstring path;
        const char* errorLine;
    } rows[] = {
        {"empty path", L"", "path is empty."},
        {"missing file", (dir_ / "missing.json").wstring(), "load file failed."},
        {"empty file", (dir_ / "empty.json").wstring(), "load file failed."},
        {"zero byte first", (dir_ / "zero.json").wstring(), "load file failed."},
        {"a folder", (dir_ / "folder").wstring(), "load file failed."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log_ = RecordingTree::plantAlone();
        // No reset is needed between rows: a failing Init touches no field, so they stay at their
        // initial values.
        EXPECT_FALSE(mgr().Init(row.path, false));
        EXPECT_TRUE(log_->has(timber::Error, row.errorLine));
        EXPECT_EQ(fields(), kInitial);
    }
}

TEST_F(LauncherPackMgrTest, TextEndsAtTheFirstZeroByte) {
    // Bytes after the first zero are never parsed, so the garbage behind it does not spoil the
    // list.
    ASSERT_TRUE(halvorin_test::WriteFile(
        dir_ / "launcherpack.json",
        std::string(R"({"latest_version":{"version_code":12}})") + '\0' + "\x01garbage"));
    ASSERT_TRUE(mgr().Init((dir_ / "launcherpack.json").wstring(), false));
    EXPECT_EQ(mgr().versionCode_, 12);
}

TEST_F(LauncherPackMgrTest, HostileTextsFailWithoutHarm) {
    // 200000 brackets each way: nested under latest_version it parses but fills nothing, while at
    // the top the parse fails.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    struct Row {
        const char* name;
        std::string text;
        bool result;
    } rows[] = {
        {"invalid UTF-8", "{\"latest_version\":{\"download_url\":\"\xff\xfe\"}}", false},
        {"deep nesting", "{\"latest_version\":" + deep + "}", true},
        {"deep nesting at the top", deep, false},
        {"lone surrogate", R"({"latest_version":{"version":"\ud800"}})", false},
        {"empty text", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mgr().parse(row.text, false), row.result);
        EXPECT_EQ(fields(), kInitial);
    }
}

TEST_F(LauncherPackMgrTest, LaterListKeepsWhatItDoesNotName) {
    ASSERT_TRUE(mgr().parse(
        R"({"latest_version":{"download_url":"https://x/L1.exe","version_code":1,"pack_size":10}})",
        false));
    // Only members given with the right type are taken: pack_size as text is skipped and keeps 10,
    // and the URL it does not name stays.
    ASSERT_TRUE(mgr().parse(R"({"latest_version":{"version_code":2,"pack_size":"20"}})", false));
    EXPECT_EQ(mgr().downloadUrl_, "https://x/L1.exe");
    EXPECT_EQ(mgr().versionCode_, 2);
    EXPECT_EQ(mgr().packSize_, 10);
    // A failed parse leaves every field from the earlier parses.
    ASSERT_FALSE(mgr().parse("{", false));
    EXPECT_EQ(mgr().versionCode_, 2);
}

}  // namespace
