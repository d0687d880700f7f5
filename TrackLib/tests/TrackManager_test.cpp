/*
 * Tests TrackManager against the process-wide configuration and a real reporting chain.
 * InitConfCopiesTheHeader drives initConf through a table of headers. The chain fixture starts a
 * fake log service and a credential service, and points the header's only SDK host at the
 * credential service. The chain tests check delivery, the release deadline, reuse of the store's
 * pool, and that no report succeeds once release has returned.
 */
#include "TrackLib/TrackManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "halvorin_test/FakeLogService.h"
#include "halvorin_test/TempDir.h"
#include "timber_test/LogCapture.h"
#include "tqo/common/Conf.h"
#include "tqo/sls/core/SLSClient.h"
#include "tqo/sls/core/SLSClientAuth.h"
#include "tqo_test/CredentialService.h"
#include "utils/KVPool.h"
#include "utils/Nston.h"
#include "utils/ThreadPool.h"

namespace {

using halvorin_test::FakeLogService;
using PRX_TRACK_DELEGATE::CommonEventExtraHeader;

// The pool the managers share, or null once a release has erased it.
std::shared_ptr<tqo::utils::ThreadPool> StorePool() {
    return n11::nston::Get<n11::KVPool>()->Get<tqo::utils::ThreadPool>("ThreadPool");
}

TEST(TrackManagerTest, InitConfCopiesTheHeader) {
    struct Row {
        const char* name;
        std::string env;
        std::string region;
        std::string version;
        std::string sdkHost;
        std::vector<std::string> hosts;
        bool production;
        std::string sdkRegion;
        std::string userAgent;
        std::string expectedHost;
    };
    // Each row pairs a header with the Conf values it must produce: region code to SDK region,
    // version to user agent, and the header's host chosen before the first of sdk_hosts.
    const Row rows[] = {
        {"production, three hosts",
         "prod",
         "cindrath",
         "",
         "",
         {"https://a", "https://b", "https://c"},
         true,
         "cindrath",
         "TQR/v",
         "https://a"},
        {"development, unknown region, no hosts",
         "dev",
         "kr",
         "1.2",
         "",
         {},
         false,
         "",
         "TQR/v1.2",
         ""},
        {"the header's own host first",
         "dev",
         "cn",
         "1.2",
         "https://h",
         {"https://a"},
         false,
         "orsand_official",
         "TQR/v1.2",
         "https://h"},
        {"global",
         "dev",
         "global",
         "1.2",
         "",
         {"https://g"},
         false,
         "orsand_global",
         "TQR/v1.2",
         "https://g"},
    };
    const auto conf = tqo::Conf::instance();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // initConf leaves sdk_host alone when neither host is given, so it is cleared here; the
        // second row expects it empty.
        conf->sdk_host.clear();
        CommonEventExtraHeader header;
        header.sdk_env = row.env;
        header.sdk_region = row.region;
        header.app_version = row.version;
        header.sdk_host = row.sdkHost;
        header.sdk_hosts = row.hosts;
        header.lang = "EN";
        header.idfa = "v3{GUID}";
        // Set only to show that initConf ignores it: conf->channel_id must still be
        // "self-orsand-1".
        header.channel_id = "ignored";
        TrackManager::initConf(header);
        // Row one's "prod" environment must select the production key; the "dev" rows must select
        // the non-production one.
        EXPECT_EQ(conf->sign_key, row.production ? conf->sign_key_prod : conf->sign_key_nonprod);
        EXPECT_EQ(conf->sdk_region, row.sdkRegion);
        EXPECT_EQ(conf->user_agent, row.userAgent);
        EXPECT_EQ(conf->sdk_host, row.expectedHost);
        EXPECT_EQ(conf->sdk_hosts, row.hosts);
        EXPECT_EQ(conf->app_id, "66889");
        EXPECT_EQ(conf->channel_id, "self-orsand-1");
        EXPECT_EQ(conf->lang_type, 4);
        EXPECT_EQ(conf->idfa, "v3{GUID}");
    }
}

class TrackManagerChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake log service speaks plain http.
        ::setenv(tqo::sls::kPlainHttpVariable, "1", 1);
        log_ = timber_test::LogCapture::plantAlone();
        ASSERT_TRUE(logService_.isRunning());
        // The credential service answers 200 with credentials that point at the fake log service,
        // which is how the chain finds it.
        credentials_.answer(200, tqo_test::CredentialService::credentials(logService_.endpoint()));
        // The cached authentication is cleared so the first report of each test asks for
        // credentials again; the delivery test counts exactly one such request.
        tqo::sls::SLSClientAuth::instance()->resetForTesting();
        header_.sdk_env = "dev";
        header_.app_version = "2.1.0";
        header_.lang = "en";
        header_.sdk_region = "global";
        header_.sdk_hosts = {credentials_.origin()};
        header_.persistentRootPath = folder_.path().string();
    }
    void TearDown() override {
        timber::Forest::instance().uprootAll();
        ::unsetenv(tqo::sls::kPlainHttpVariable);
    }

    std::shared_ptr<timber_test::LogCapture> log_;
    halvorin_test::TempDir folder_;
    halvorin_test::FakeLogService logService_;
    // Signs with the non-production key, which matches the fixture's sdk_env "dev".
    tqo_test::CredentialService credentials_{tqo::Conf::instance()->sign_key_nonprod};
    CommonEventExtraHeader header_;
};

TEST_F(TrackManagerChainTest, ReportsReachTheLogServiceUntilRelease) {
    auto manager = std::make_shared<TrackManager>(header_);
    ASSERT_TRUE(StorePool());
    // report returns as soon as the chain takes the event; the next line waits for the service to
    // accept it.
    EXPECT_TRUE(manager->report("revudovide_install", R"({"action":"page_install"})"));
    ASSERT_TRUE(logService_.waitForAcceptedLogs(1));
    const auto request = logService_.accepted().front();
    EXPECT_EQ(request.logstore, "client-sdk");
    EXPECT_EQ(request.tags.at("app_version"), "2.1.0");
    // Entry 7 of the accepted log's contents carries the event name passed to report.
    EXPECT_EQ(request.logs.at(0).contents.at(7).second, "revudovide_install");
    ASSERT_EQ(credentials_.requests().size(), 1u);
    EXPECT_TRUE(credentials_.isSignedWithOurKey(credentials_.requests()[0].body));
    EXPECT_EQ(credentials_.requests()[0].headers.at("User-Agent"), "TQR/v2.1.0");
    EXPECT_EQ(manager->getLogSessionId(), tqo::Conf::instance()->log_session_id);

    // After release the pool is gone, a second release finds nothing to take down, and report
    // finds no reporter.
    EXPECT_TRUE(manager->release());
    EXPECT_FALSE(StorePool());
    EXPECT_FALSE(manager->release());
    EXPECT_FALSE(manager->report("revudovide_install", "{}"));
    EXPECT_TRUE(log_->startingWith(timber::Error, "sls reporter").empty());
}

TEST_F(TrackManagerChainTest, ReleaseCutsARequestThatGetsNoAnswer) {
    struct Row {
        const char* name;
        bool credentialsHeld;  // else the log service holds its answers
    };
    // Row one holds the credential answer, so the stopping producer waits on it. Row two lets
    // credentials through and holds the log service's answer to the send.
    for (const Row& row : {Row{"credential request", true}, Row{"log-service send", false}}) {
        SCOPED_TRACE(row.name);
        // Each row gets its own journal folder, so row two cannot pick up row one's record.
        header_.persistentRootPath = (folder_ / row.name).string();
        tqo::sls::SLSClientAuth::instance()->resetForTesting();
        credentials_.holdAnswers(row.credentialsHeld);
        logService_.setDefaultAnswer(row.credentialsHeld ? FakeLogService::Answer::ACCEPT
                                                         : FakeLogService::Answer::HOLD);
        const size_t requestsBefore = logService_.requests().size();
        const size_t acceptedBefore = logService_.acceptedLogs().size();
        auto manager = std::make_shared<TrackManager>(header_);
        EXPECT_TRUE(manager->report("revudovide_install", R"({"action":"cancel_install"})"));
        // The stopping producer asks for credentials, or sends; the request
        // is cut at the release's deadline instead of running into its own
        // time-out.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(manager->release());
        // The bound leaves room above the two seconds of kReleaseBudget for the producers' own
        // stop.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
        if (row.credentialsHeld) {
            EXPECT_EQ(
                log_->startingWith(timber::Warn, "transfer cut at the stop deadline: ").size(), 1u);
            // With credentials held, nothing reaches the log service.
            EXPECT_EQ(logService_.requests().size(), requestsBefore);
        } else {
            EXPECT_TRUE(log_->mentions("error message : cut at the stop deadline"));
            // Exactly one send reached the service, and the deadline cut it.
            EXPECT_EQ(logService_.requests().size(), requestsBefore + 1);
        }

        // The record stayed in the journal: the next run sends it.
        credentials_.holdAnswers(false);
        logService_.setDefaultAnswer(FakeLogService::Answer::ACCEPT);
        // A new manager on the same folder finds the journal and sends the record; entry 8 of the
        // contents holds the record's JSON text.
        auto next = std::make_shared<TrackManager>(header_);
        ASSERT_TRUE(logService_.waitForAcceptedLogs(acceptedBefore + 1));
        EXPECT_EQ(logService_.acceptedLogs().at(acceptedBefore).contents.at(8).second,
                  R"({"action":"cancel_install"})");
        EXPECT_TRUE(next->release());
    }
}

TEST_F(TrackManagerChainTest, SecondManagerReusesThePool) {
    auto first = std::make_shared<TrackManager>(header_);
    const auto pool = StorePool();
    ASSERT_TRUE(pool);
    auto second = std::make_shared<TrackManager>(header_);
    // The same pool object, not an equal one.
    EXPECT_EQ(StorePool(), pool);
    EXPECT_TRUE(first->release());
    // The first release erases the pool although the second manager still stands, and the second
    // release still succeeds.
    EXPECT_FALSE(StorePool());
    EXPECT_TRUE(second->release());
}

TEST_F(TrackManagerChainTest, ReleaseWaitsForRunningReports) {
    auto manager = std::make_shared<TrackManager>(header_);
    // Two threads report without pause while release runs. A report begun after release returned
    // that still answered true would mean the reporter outlived release.
    std::atomic<bool> stop{false};
    std::atomic<int> afterRelease{0};
    std::atomic<bool> released{false};
    std::vector<std::thread> reporters;
    for (int i = 0; i < 2; ++i) {
        reporters.emplace_back([&] {
            while (!stop) {
                // Read before the call, so only a report that started after release had returned
                // is counted.
                const bool wasReleased = released.load();
                const bool sent = manager->report("revudovide_install", "{}");
                if (wasReleased && sent) {
                    ++afterRelease;
                }
            }
        });
    }
    EXPECT_TRUE(manager->release());
    released = true;
    stop = true;
    for (std::thread& reporter : reporters) {
        reporter.join();
    }
    EXPECT_EQ(afterRelease.load(), 0);
}

}  // namespace
