/*
 * Tests drive SLSReporter, which builds its SLSClient instances from tqo::Conf and the extra JSON
 * given to Config. The fixture fixes machine settings and Conf fields, then makes a reporter with
 * Init, setHttpManager and setLogDir. Tests call Config to create the clients, then send through
 * report or client(kind). They check the fake service's requests and the captured log lines.
 * TearDown stops the current reporter's clients with destroyClients before uprooting the logs.
 */
#include "tqo/sls/core/SLSReporter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "halvorin_test/FakeLogService.h"
#include "halvorin_test/TempDir.h"
#include "httpmanager/core/HttpClientCurl.h"
#include "httpmanager/core/HttpManager.h"
#include "standin/machine.h"
#include "timber_test/LogCapture.h"
#include "tqo/common/Conf.h"
#include "tqo/sls/core/DataSpec.h"
#include "tqo/sls/core/SLSClient.h"
#include "tqo/sls/core/SLSClientAuth.h"
#include "tqo/sls/core/SLSConf.h"
#include "tqo_test/CredentialService.h"

namespace {

using halvorin_test::FakeLogService;
using tqo::sls::SLSClient;
using tqo::sls::SLSReporter;

class SLSReporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake log service speaks plain http.
        ::setenv(tqo::sls::kPlainHttpVariable, "1", 1);
        log_ = timber_test::LogCapture::plantAlone();
        // These settings fix the values the tags are derived from. For example, 17179869184 bytes
        // of memory is sent as device_memory "16777216KB" (divided by 1024). Screen size
        // "2560x1440" is sent as density_dpi "2560*1440", and the only non-empty adapter address
        // becomes mac_address.
        standin::SetMachineSettingForTesting("total_memory", "17179869184");
        standin::SetMachineSettingForTesting("screen_size", "2560x1440");
        standin::SetMachineSettingForTesting("processor_count", "8");
        standin::SetMachineSettingForTesting("network_adapters", "lo=;eth0=00-1A-2B-3C-4D-5E");
        // Windows 10: other tests of this process may have set another version.
        standin::SetMachineSettingForTesting("os_version", "10.0.19045");
        ASSERT_TRUE(logService_.isRunning());
        credentials_.answer(200, tqo_test::CredentialService::credentials(logService_.endpoint()));
        // The auth singleton is shared with other tests, so it is reset before this reporter's
        // clients ask for credentials.
        tqo::sls::SLSClientAuth::instance()->resetForTesting();

        const auto conf = tqo::Conf::instance();
        conf->sdk_env = "dev";
        conf->sdk_host = credentials_.origin();
        conf->app_id = "66889";
        conf->app_version = "2.1.0";
        conf->user_agent = "TQR/v2.1.0";
        conf->lang = "de";
        conf->idfa = "v3{GUID}";
        conf->gm_openid.clear();
        // Apply is called only after every field above is set.
        conf->Apply();

        manager_ = std::make_shared<httpmgr::HttpManager>();
        manager_->setClient(std::make_shared<httpmgr::HttpClientCurl>());
        reporter_ = std::make_shared<SLSReporter>();
        ASSERT_TRUE(reporter_->Init());
        reporter_->setHttpManager(manager_);
        reporter_->setLogDir(folder_.path().string());
    }
    void TearDown() override {
        reporter_->destroyClients();
        timber::Forest::instance().uprootAll();
        ::unsetenv(tqo::sls::kPlainHttpVariable);
    }

    // A reporter as the track manager makes one, with a game client too.
    void startReporter() {
        // It replaces reporter_ and reuses folder_ as the log folder. A second call therefore
        // finds the journals the previous reporter left there. The game_id tag makes a game client
        // besides the two default kinds.
        reporter_ = std::make_shared<SLSReporter>();
        ASSERT_TRUE(reporter_->Init());
        reporter_->setHttpManager(manager_);
        reporter_->setLogDir(folder_.path().string());
        ASSERT_TRUE(reporter_->Config({}, R"({"tags":{"game_id":"77"}})"));
    }

    // It is false both when the reporter has no client of that kind and when the client has no
    // producer.
    bool hasProducer(int32_t kind) const {
        const auto client = reporter_->client(kind);
        return client && client->hasProducer();
    }

    std::shared_ptr<timber_test::LogCapture> log_;
    halvorin_test::TempDir folder_;
    halvorin_test::FakeLogService logService_;
    tqo_test::CredentialService credentials_{tqo::Conf::instance()->sign_key_nonprod};
    std::shared_ptr<httpmgr::HttpManager> manager_;
    std::shared_ptr<SLSReporter> reporter_;
};

TEST_F(SLSReporterTest, ConfigFillsIdentityAndReportsThroughTheEventClient) {
    // report returns false until Config has run.
    EXPECT_FALSE(reporter_->report("e", "{}"));  // before Config
    ASSERT_TRUE(reporter_->Config({}, "{}"));
    EXPECT_EQ(log_->startingWith(timber::Warn, "data_spec_json: ").size(), 1u);
    EXPECT_EQ(log_->startingWith(timber::Verbose, "conf_jsonstr: ").size(), 1u);
    EXPECT_TRUE(hasProducer(SLSClient::kKindSdkError));
    EXPECT_TRUE(hasProducer(SLSClient::kKindEvents));
    EXPECT_FALSE(reporter_->client(SLSClient::kKindGame));

    const auto conf = reporter_->conf();
    EXPECT_EQ(conf->host, credentials_.origin());
    EXPECT_EQ(conf->tokenPath, "/api/sdk/sls/token");
    EXPECT_EQ(conf->signKey, tqo::Conf::instance()->sign_key_nonprod);
    EXPECT_EQ(conf->userAgent, "TQR/v2.1.0");
    // production is false in this setup, where sdk_env is "dev".
    EXPECT_FALSE(conf->production);

    ASSERT_TRUE(reporter_->report("revudovide_install", R"({"action":"page_install"})"));
    ASSERT_TRUE(logService_.waitForAcceptedLogs(1));
    const auto request = logService_.accepted().front();
    EXPECT_EQ(request.logstore, "client-sdk");
    // Each value is traced from the machine settings and Conf fields set in SetUp; os_version
    // "10.0.19045" is sent as "10".
    const std::map<std::string, std::string> expectedTags = {
        {"os_type", "win"},
        {"os_version", "10"},
        {"os_name", "Microsoft Windows 10"},
        {"device_abi", "x86"},
        {"device_memory", "16777216KB"},
        {"cpu_core_number", "8"},
        {"mac_address", "00-1A-2B-3C-4D-5E"},
        {"density_dpi", "2560*1440"},
        {"language", "de"},
        {"app_version", "2.1.0"},
        {"idfa", "v3{GUID}"},
        {"real_idfa", "v3{GUID}"},
        {"log_session_id", tqo::Conf::instance()->log_session_id},
    };
    for (const auto& [tag, value] : expectedTags) {
        EXPECT_EQ(request.tags.at(tag), value) << tag;
    }
    // Content 7 is event_name and content 1 is app_id, the same order the client test pins.
    EXPECT_EQ(request.logs.at(0).contents.at(7).second, "revudovide_install");
    EXPECT_EQ(request.logs.at(0).contents.at(1).second, "66889");

    // Each client keeps its records in its own file in the log folder.
    bool eventJournal = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
        // The journal's file name must start with the logstore name followed by "_log.dat"; rfind
        // at position 0 is a prefix test.
        eventJournal |= entry.path().filename().string().rfind("client-sdk_log.dat", 0) == 0;
    }
    EXPECT_TRUE(eventJournal);
}

TEST_F(SLSReporterTest, WithoutALogFolderEventsGoOutFromMemory) {
    // With an empty log folder, no journal file is written and all three events are still accepted
    // without an add-log error.
    reporter_->setLogDir("");
    ASSERT_TRUE(reporter_->Config({}, "{}"));
    EXPECT_TRUE(hasProducer(SLSClient::kKindSdkError));
    EXPECT_TRUE(hasProducer(SLSClient::kKindEvents));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reporter_->report("revudovide_install", R"({"action":"page_install"})"));
    }
    ASSERT_TRUE(logService_.waitForAcceptedLogs(3));
    EXPECT_TRUE(log_->startingWith(timber::Debug, "add log error").empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

// Each row makes a fresh reporter. Its log folder is a subfolder named by the row's index, from 0
// to 3, so journals of different rows never share a file.
TEST_F(SLSReporterTest, ExtraJsonDecidesTheClients) {
    struct Row {
        const char* name;
        std::string extraJson;
        bool eventProducer;
        bool gameClient;
        std::string topic;
    };
    const Row rows[] = {
        {"empty: no event producer", "", false, false, "dov"},
        {"not JSON: no merge", "not json", true, false, "dov"},
        {"null topic is removed, the topic stays", R"({"topic":null})", true, false, "dov"},
        {"a game id makes a game client", R"({"tags":{"game_id":"77"},"topic":"t"})", true, true,
         "t"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        reporter_ = std::make_shared<SLSReporter>();
        ASSERT_TRUE(reporter_->Init());
        reporter_->setHttpManager(manager_);
        reporter_->setLogDir((folder_.path() / std::to_string(&row - rows)).string());
        ASSERT_TRUE(reporter_->Config({}, row.extraJson));
        EXPECT_TRUE(hasProducer(SLSClient::kKindSdkError));
        EXPECT_EQ(hasProducer(SLSClient::kKindEvents), row.eventProducer);
        EXPECT_EQ(hasProducer(SLSClient::kKindGame), row.gameClient);
        EXPECT_EQ(reporter_->dataSpec()->topic, row.topic);
        reporter_->destroyClients();
    }
    // Across the four rows, the data_spec_json warning was logged twice.
    EXPECT_EQ(log_->startingWith(timber::Warn, "data_spec_json: ").size(), 2u);

    reporter_ = std::make_shared<SLSReporter>();
    ASSERT_TRUE(reporter_->Init());
    // With empty extra JSON there is no event producer, so report still returns true but logs "add
    // log error 1".
    ASSERT_TRUE(reporter_->Config({}, ""));
    EXPECT_TRUE(reporter_->report("e", "{}"));
    EXPECT_TRUE(log_->hasLine(timber::Debug, "add log error 1"));
    // A topic that is not a string makes Config throw instead of returning false.
    EXPECT_THROW(static_cast<void>(reporter_->Config({}, R"({"topic":5})")),
                 nlohmann::json::type_error);
}

TEST_F(SLSReporterTest, ProducersStopWithinOneBudgetAgainstAServiceThatNeverAnswers) {
    // HOLD leaves every request unanswered, so each producer's stop must end by its deadline.
    logService_.setDefaultAnswer(FakeLogService::Answer::HOLD);
    startReporter();
    const int32_t kinds[] = {SLSClient::kKindSdkError, SLSClient::kKindEvents,
                             SLSClient::kKindGame};
    for (const int32_t kind : kinds) {
        ASSERT_TRUE(hasProducer(kind));
        reporter_->client(kind)->ev("stop", "kind-" + std::to_string(kind));
    }
    // Each producer sends what it holds as it stops and gets no answer.
    const auto started = std::chrono::steady_clock::now();
    reporter_->destroyClients();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    RecordProperty("stop_milliseconds", static_cast<int>(took.count()));
    // One stop time (2 s, and the moment libcurl takes to see it pass) for
    // all: producers stopped one after another took 2 s each.
    EXPECT_LT(took, std::chrono::seconds(6));
    EXPECT_EQ(logService_.requests().size(), 3u);
    size_t cut = 0;
    for (const std::string& line : log_->startingWith(timber::Debug, "send fail, config : ")) {
        cut += line.find("error message : cut at the stop deadline") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(cut, 3u);

    // The records stayed in the journals: the next run sends them.
    logService_.setDefaultAnswer(FakeLogService::Answer::ACCEPT);
    startReporter();
    ASSERT_TRUE(logService_.waitForAcceptedLogs(3));
    std::set<std::string> delivered;
    for (const auto& request : logService_.accepted()) {
        for (const auto& record : request.logs) {
            // Content 8 is custom_content, which holds the "kind-N" text each client sent. The set
            // pairs it with the logstore: kind 1 in client_sdk_error, kind 2 in client-sdk, kind 3
            // in client-77.
            delivered.insert(request.logstore + " " + record.contents.at(8).second);
        }
    }
    EXPECT_EQ(delivered, (std::set<std::string>{"client-77 kind-3", "client-sdk kind-2",
                                                "client_sdk_error kind-1"}));
}

// The hook runs once during Config and sets gm_openid to "from-hook". A report with an empty
// sdk_host leaves it. Once the host is set again, report copies Conf's gm_openid into the data
// spec.
TEST_F(SLSReporterTest, ReportRefreshesGmOpenIdOnlyWithAHost) {
    int hookRuns = 0;
    ASSERT_TRUE(reporter_->Config(
        [&hookRuns](std::shared_ptr<tqo::sls::DataSpec> spec, std::shared_ptr<tqo::sls::SLSConf>) {
            ++hookRuns;
            spec->common.gm_openid = "from-hook";
        },
        ""));
    EXPECT_EQ(hookRuns, 1);
    tqo::Conf::instance()->gm_openid = "from-conf";
    tqo::Conf::instance()->sdk_host.clear();
    reporter_->report("e", "{}");
    EXPECT_EQ(reporter_->dataSpec()->common.gm_openid, "from-hook");
    tqo::Conf::instance()->sdk_host = credentials_.origin();
    reporter_->report("e", "{}");
    EXPECT_EQ(reporter_->dataSpec()->common.gm_openid, "from-conf");
    // Conf is a process-wide instance, so the test clears the value it set.
    tqo::Conf::instance()->gm_openid.clear();
}

}  // namespace
