// The application's start-up services in process: the language choice, the
// policy URL, the progress message to the caller's window and the desktop
// shortcut scan; the user's country through the probe program, against a
// local server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <QResource>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LauncherApp.h"
#include "ServiceTables.h"
#include "datamgr/LauncherInitMgr.h"
#include "filelog/Leaf.h"
#include "halvorin_test/ChildProcess.h"
#include "halvorin_test/LoopbackServer.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "pulib/Registry.h"
#include "restclient/Connection.h"
#include "standin/machine.h"
#include "standin/windows.h"
#include "timber_test/RecordingTree.h"
#include "windows.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using timber_test::RecordingTree;

// The channel name feeds both the registry key below and the policy URL path, so the two constants
// must agree.
const char kChannel[] = "test_channel";
const wchar_t kChannelKey[] = L"SOFTWARE\\Microsoft\\orsand\\test_channel";

// System language settings (Windows language ids).
const char kFrench[] = "0x040C";
const char kKorean[] = "0x0412";
const char kCzech[] = "0x0405";  // a language the installer does not offer

class LauncherAppServicesTest : public ::testing::Test {
protected:
    // plantAlone makes the recorder the only log tree, so recorder_ sees every record. The init
    // manager is reset and given the channel before each test, and reset again in TearDown.
    void SetUp() override {
        recorder_ = RecordingTree::plantAlone();
        CLauncherInitMgr::getInstance().resetForTesting();
        CLauncherInitMgr::getInstance().channel_name = kChannel;
    }
    void TearDown() override {
        timber::Forest::instance().uprootAll();
        CLauncherInitMgr::getInstance().resetForTesting();
    }

    static CLauncherApp& app() { return CLauncherApp::instance(); }

    std::shared_ptr<RecordingTree> recorder_;
};

TEST_F(LauncherAppServicesTest, LanguageChoice) {
    // Translations of en, de and fr (the same file under three names).
    ASSERT_TRUE(QResource::registerResource(QString::fromUtf8(HALVORIN_APP_TEST_RCC)));
    using List = std::vector<std::pair<std::string, std::string>>;
    struct Row {
        const char* name;
        const wchar_t* registry;  // null: no value
        const char* system;
        List languages;
        const char* expected;
    };
    const List withFrench = {{"en", "English"}, {"fr", "Français"}};
    const List withoutFrench = {{"en", "English"}, {"de", "Deutsch"}};
    // Traced: a registry value wins when a translation exists. Without one, the system language is
    // taken if the list offers it or, with an empty list, if a translation file exists; otherwise
    // the result is "en". "xx" has no translation and falls back to the system French. "FR" does
    // not match "fr", and Korean has no translation, so that row gives "en".
    const Row rows[] = {
        {"registry wins", L"de", kFrench, withFrench, "de"},
        {"system language offered", nullptr, kFrench, withFrench, "fr"},
        {"system language not offered", nullptr, kFrench, withoutFrench, "en"},
        {"empty list, translation exists", nullptr, kFrench, {}, "fr"},
        {"empty list, no translation", nullptr, kKorean, {}, "en"},
        {"no system language", nullptr, kCzech, withFrench, "en"},
        {"registry without translation", L"xx", kFrench, withFrench, "fr"},
        {"registry case matters", L"FR", kKorean, withFrench, "en"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto& initMgr = CLauncherInitMgr::getInstance();
        // Set for each row so one row's inputs do not carry into the next.
        initMgr.local = "en";
        initMgr.language_list = row.languages;
        PULIB::CRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        // The previous row's value is deleted first. The result is ignored because the value may
        // not exist.
        static_cast<void>(registry.Delete(kChannelKey, L"lang", false, KEY_WOW64_64KEY));
        if (row.registry != nullptr) {
            ASSERT_EQ(
                registry.SetValue(kChannelKey, L"lang", row.registry, REG_SZ, KEY_WOW64_64KEY),
                ERROR_SUCCESS);
        }
        standin::SetMachineSettingForTesting("ui_language", row.system);

        app().initLanguage();
        EXPECT_EQ(app().getOptions()->lang.toStdString(), row.expected);
        EXPECT_TRUE(
            recorder_->has(timber::Info, std::string("locale lang: ") + row.expected + "."));
    }
    // Checked once after the loop, as only the "xx" row logs this warning.
    EXPECT_TRUE(recorder_->has(timber::Warn, "registry lang[xx] has no translation; ignored"));
}

TEST_F(LauncherAppServicesTest, PolicyUrlOfRegionAndEnvironment) {
    struct Row {
        const char* region;
        const char* env;
        const std::vector<std::string>* hosts;
        const char* envPath;
    };
    // Traced: the URL is the region's first host, then the environment part ("d/uat" for uat, "d"
    // for dev, and "p" for prod and any other name), then the fixed path and the channel, e.g.
    // <first global host>/d/uat/zerud/platform/launcher/dynamic/test_channel/.
    const Row rows[] = {
        {"global", "uat", &globalDownloadHosts, "d/uat"},
        {"cn", "dev", &cnDownloadHosts, "d"},
        {"cindrath", "prod", &cindrathDownloadHosts, "p"},
        {"global", "other", &globalDownloadHosts, "p"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.region) + "/" + row.env);
        auto& initMgr = CLauncherInitMgr::getInstance();
        initMgr.region = row.region;
        initMgr.env = row.env;
        // Cleared so the hosts checked are the ones filled by this call, not a previous row's.
        app().getOptions()->downloadHosts.clear();

        app().initPolicyConfig();
        const auto options = app().getOptions();
        EXPECT_EQ(options->downloadHosts, *row.hosts);
        const std::string url = row.hosts->front() + "/" + row.envPath +
                                "/zerud/platform/launcher/dynamic/" + kChannel + "/";
        EXPECT_EQ(options->policyUrl.toStdString(), url);
        EXPECT_TRUE(recorder_->has(timber::Info, "dynamic policy url: " + url));
    }
}

TEST_F(LauncherAppServicesTest, RegionWithoutDownloadHostsLeavesThePolicyUrlEmpty) {
    CLauncherInitMgr::getInstance().region = "Global";  // compared exactly
    auto options = app().getOptions();
    options->downloadHosts.clear();
    options->policyUrl.clear();
    // With no hosts for the region, both the hosts and the URL stay empty and an error record
    // names the region.
    app().initPolicyConfig();
    EXPECT_TRUE(options->downloadHosts.empty());
    EXPECT_TRUE(options->policyUrl.isEmpty());
    EXPECT_TRUE(recorder_->has(timber::Error,
                               "no download host for region[Global]; no dynamic policy url"));
}

TEST_F(LauncherAppServicesTest, ProgressGoesToTheCallersWindow) {
    standin::CallerWindow caller;
    ASSERT_NE(caller.hwnd(), nullptr);
    // The handle is stored as a 32-bit int, and the message's wParam carries the same number.
    const auto hwnd = static_cast<int32_t>(reinterpret_cast<intptr_t>(caller.hwnd()));
    app().getOptions()->hwnd = hwnd;

    app().notifyUpdateProgress(42);
    ASSERT_TRUE(caller.waitForMessagesForTesting(1, std::chrono::seconds(10)));
    const auto messages = caller.messagesForTesting();
    ASSERT_EQ(messages.size(), 1u);
    // Traced: 0x004a is WM_COPYDATA, dwData 1 is the progress tag, and 42 is 0x2a, written as four
    // little-endian bytes, 2a000000.
    EXPECT_EQ(standin::DescribeMessage(messages[0]),
              "sent msg=0x004a wParam=" + std::to_string(hwnd) + " dwData=1 data=2a000000");
    EXPECT_TRUE(recorder_->has(
        timber::Debug, "notifyUpdateProgress hwnd: " + std::to_string(hwnd) + ", value: 42"));
    EXPECT_EQ(recorder_->count(timber::Error), 0u);
}

TEST_F(LauncherAppServicesTest, ProgressToAWindowThatNeverAnswersIsLogged) {
    standin::CallerWindow caller;
    ASSERT_NE(caller.hwnd(), nullptr);
    // The caller window never answers, so the send waits out its time-out and the logged error
    // code must be ERROR_TIMEOUT.
    caller.setNeverAnswerForTesting(true);
    app().getOptions()->hwnd = static_cast<int32_t>(reinterpret_cast<intptr_t>(caller.hwnd()));

    app().notifyUpdateProgress(7);  // returns after its time-out
    EXPECT_TRUE(recorder_->has(
        timber::Error, "notifyInstallProgress fail,error: " + std::to_string(ERROR_TIMEOUT)));
}

TEST_F(LauncherAppServicesTest, NoProgressWithoutACallersWindow) {
    // hwnd 0 means there is no caller: nothing is sent, and neither a debug nor an error record is
    // written.
    app().getOptions()->hwnd = 0;
    app().notifyUpdateProgress(42);
    EXPECT_EQ(recorder_->count(timber::Debug), 0u);
    EXPECT_EQ(recorder_->count(timber::Error), 0u);
}

TEST_F(LauncherAppServicesTest, LinkIndexOfDesktopShortcuts) {
    struct Row {
        std::vector<std::string> entries;
        std::wstring name;
        int32_t expected;
    };
    // Traced: no shortcut gives -1. "Game.lnk" counts as 0 and "Game (2).lnk" as 2, and the larger
    // wins. Any number of spaces, or none, may come before the parenthesis. ".lnk" must be lower
    // case and must end the name. Text after the parenthesis, a non-numeric parenthesis or another
    // prefix does not match. An index beyond 32 bits is skipped, so 3 is returned. Brackets, plus
    // and dot in the name match only themselves.
    const Row rows[] = {
        {{}, L"Game", -1},
        {{"Game.lnk", "Game (2).lnk"}, L"Game", 2},
        {{"Game(5).lnk"}, L"Game", 5},
        {{"Game  (7).lnk"}, L"Game", 7},
        {{"Game (1).lnk"}, L"Game", 1},
        {{"Other.lnk", "Game.url", "Game.LNK", "Game.lnk.txt"}, L"Game", -1},
        {{"Game (Beta).lnk"}, L"Game (Beta)", 0},
        {{"Game (Beta).lnk"}, L"Game", -1},
        {{"GameX1.lnk", "Game.1 (3).lnk"}, L"Game.1", 3},
        {{"Gamer.lnk", "My Game.lnk", "Game (2) copy.lnk"}, L"Game", -1},
        {{"Game (4294967297).lnk", "Game (3).lnk"}, L"Game", 3},
        {{"Game (2147483647).lnk"}, L"Game", 2147483647},
        {{"Ga[me]+ (1).lnk"}, L"Ga[me]+", 1},
    };
    const std::filesystem::path desktop = standin::MachinePath("common_desktop");
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.entries));
        std::filesystem::remove_all(desktop);
        std::filesystem::create_directories(desktop);
        for (const std::string& entry : row.entries) {
            ASSERT_TRUE(halvorin_test::WriteFile(desktop / entry, "L"));
        }
        EXPECT_EQ(app().findLinkIndex(row.name), row.expected);
    }
}

// The user's country from the country service, as the probe program asks it
// of a local server.
class CountryTest : public ::testing::Test {
protected:
    // One canned reply. With hang set, the handler holds the request until TearDown releases it or
    // 60 seconds pass.
    struct Answer {
        int status = 200;
        std::string body;
        bool hang = false;  // no answer until the test ends
    };

    void SetUp() override {
        // Replies are taken in order, one per request, and the last one repeats for every later
        // request, so a single answer serves both attempts. answers_ must not be empty when a
        // request arrives.
        server_.Get("/api/user_country", [this](const httplib::Request&, httplib::Response& res) {
            Answer answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const size_t index = std::min(requests_, answers_.size() - 1);
                answer = answers_[index];
                ++requests_;
            }
            // wait_for releases mutex_ while it waits, so ask() and TearDown can still take the
            // lock while a request hangs.
            if (answer.hang) {
                std::unique_lock<std::mutex> lock(mutex_);
                released_.wait_for(lock, std::chrono::seconds(60), [this] { return release_; });
            }
            res.status = answer.status;
            res.set_content(answer.body, "application/json");
        });
        loopback_ = std::make_unique<halvorin_test::LoopbackServer>(server_);
        ASSERT_GT(loopback_->port(), 0);
        // The probe finds the country host through the file named by HALVORIN_SERVICE_TABLES,
        // whose globalCountryHost points at the loopback server.
        ASSERT_TRUE(halvorin_test::WriteFile(
            dir_ / "tables.json", "{\"globalCountryHost\": \"" + loopback_->origin() + "\"}"));
    }

    // release_ is set before the server stops, so a hanging handler returns and stopping does not
    // wait out the 60 seconds.
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        loopback_.reset();
    }

    struct Outcome {
        std::vector<std::string> lines;  // the records, then "country=<code>"
        size_t requests = 0;
    };

    // Runs the probe with "country global" as a child process, expects a zero exit within 60 s and
    // keeps its output. requests_ is read after the exit, so it counts every attempt that reached
    // the server.
    Outcome ask(std::vector<Answer> answers) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            answers_ = std::move(answers);
            requests_ = 0;
        }
        halvorin_test::ChildProcess::Options options;
        options.arguments = {HALVORIN_APP_PROBE, "country", "global"};
        options.environment["HALVORIN_SERVICE_TABLES"] = (dir_ / "tables.json").string();
        options.output = dir_ / "probe.txt";
        halvorin_test::ChildProcess probe(options);
        EXPECT_TRUE(probe.waitForExit(std::chrono::seconds(60)));
        EXPECT_EQ(probe.exitCode(), 0);
        Outcome outcome;
        std::istringstream in(halvorin_test::ReadFile(dir_ / "probe.txt"));
        for (std::string line; std::getline(in, line);) {
            // Only what the lookup itself logs, in order.
            if (line.rfind("V ", 0) != 0 && line.rfind("D ", 0) != 0) {
                outcome.lines.push_back(line);
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        outcome.requests = requests_;
        return outcome;
    }

    std::string url() const { return loopback_->origin() + "/api/user_country"; }

    halvorin_test::TempDir dir_{"country-test"};
    httplib::Server server_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::vector<Answer> answers_;
    size_t requests_ = 0;
    // Last, so that it stops first: the handler uses the members above.
    std::unique_ptr<halvorin_test::LoopbackServer> loopback_;
};

TEST_F(CountryTest, EachFailureCostsOneOfTwoAttempts) {
    const std::string kr = R"({"code":200,"data":{"country_code":"kr"}})";
    struct Row {
        const char* name;
        std::vector<Answer> answers;
        std::vector<std::string> lines;
        size_t requests;
    };
    // Traced: each failing reply is logged once per attempt and the probe tries twice, so a
    // failing row shows its line twice, then "country=", with two requests. A 500 followed by a
    // good answer logs the first try with retry_count 1 and ends with "country=KR". "kr" is
    // printed upper-case, and an empty code gives "country=" after one request.
    const std::string failed = "E user country config response failed.";
    const std::string error = "E get user country failed.error: ";
    const std::vector<Row> rows = {
        {"answered", {{200, kr}}, {"country=KR"}, 1},
        {"empty country code",
         {{200, R"({"code":200,"data":{"country_code":""}})"}},
         {"country="},
         1},
        {"code 0",
         {{200, R"({"code":0})"}},
         {failed + "code: 0", failed + "code: 0", "country="},
         2},
        {"not JSON",
         {{200, "<html>busy</html>"}},
         {"E user country config is null.", "E user country config is null.", "country="},
         2},
        {"no data",
         {{200, R"({"code":200})"}},
         {failed + "data is null.", failed + "data is null.", "country="},
         2},
        {"data not an object",
         {{200, R"({"code":200,"data":null})"}},
         {failed + "country_code is null.", failed + "country_code is null.", "country="},
         2},
        {"no country code",
         {{200, R"({"code":200,"data":{}})"}},
         {failed + "country_code is null.", failed + "country_code is null.", "country="},
         2},
        {"code beyond 32 bits",
         {{200, R"({"code":4294967496,"data":{"country_code":"kr"}})"}},
         {error + "number out of range: 4294967496", error + "number out of range: 4294967496",
          "country="},
         2},
        {"code beyond every integer",
         {{200, R"({"code":1e300,"data":{"country_code":"kr"}})"}},
         {error + "number out of range: 1e+300", error + "number out of range: 1e+300", "country="},
         2},
        {"HTTP 500, then answered",
         {{500, "{}"}, {200, kr}},
         {failed + "policy_url: " + url() + ", code: 500, retry_count: 1. ", "country=KR"},
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = ask(row.answers);
        EXPECT_THAT(outcome.lines, ElementsAreArray(row.lines));
        EXPECT_EQ(outcome.requests, row.requests);
    }

    // A member of the wrong type ends that attempt with the JSON library's error.
    const Outcome wrongType = ask({{200, R"({"code":"200"})"}});
    ASSERT_EQ(wrongType.lines.size(), 3u);
    EXPECT_THAT(wrongType.lines[0], ::testing::StartsWith("E get user country failed.error: "));
    EXPECT_EQ(wrongType.requests, 2u);
}

TEST_F(CountryTest, TimedOutAttemptsAreLoggedWithTheirNumbers) {
    // Both attempts hang until the client gives up. Each is logged with restclient's timed-out
    // code and its attempt number, 1 then 2, and the country stays empty.
    const Outcome outcome = ask({{200, "{}", true}});
    const std::string failed = "E user country config response failed.policy_url: " + url() +
                               ", code: " + std::to_string(restclient::kCodeTimedOut) +
                               ", retry_count: ";
    EXPECT_THAT(outcome.lines, ElementsAre(failed + "1. ", failed + "2. ", "country="));
    EXPECT_EQ(outcome.requests, 2u);
}

}  // namespace
