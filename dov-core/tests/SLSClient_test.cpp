/*
 * Tests run SLSClient end to end against a local fake log service and a fake credential service.
 * The fixture starts both services and plants a log capture. It also points the SLSClientAuth
 * singleton at the credential service through one shared HTTP manager, data spec and conf. Each
 * test builds clients with makeClient, calls InitClient to create the producer, sends with ev,
 * then checks what the fake service received or polls the captured log lines. Every test calls
 * destroy on its clients before returning.
 */
#include "tqo/sls/core/SLSClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "halvorin_test/FakeLogService.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TlsFiles.h"
#include "halvorin_test/Wait.h"
#include "httpmanager/core/HttpClientCurl.h"
#include "httpmanager/core/HttpManager.h"
#include "standin/machine.h"
#include "timber_test/LogCapture.h"
#include "tqo/common/Conf.h"
#include "tqo/sls/core/DataSpec.h"
#include "tqo/sls/core/SLSClientAuth.h"
#include "tqo/sls/core/SLSConf.h"
#include "tqo_test/CredentialService.h"

namespace {

using halvorin_test::FakeLogService;
using tqo::sls::SLSClient;
using tqo_test::CredentialService;

class SLSClientTest : public ::testing::Test {
protected:
    // The order matters here: the plain-http variable and the credential answer are in place
    // before any client exists, and the auth singleton is reset before it is handed this test's
    // manager, spec and conf.
    void SetUp() override {
        // The fake log service speaks plain http.
        ::setenv(tqo::sls::kPlainHttpVariable, "1", 1);
        // Most assertions read lines from this capture; TearDown uproots every planted log so the
        // capture does not outlive the test.
        log_ = timber_test::LogCapture::plantAlone();
        ASSERT_TRUE(SLSClient::load());
        ASSERT_TRUE(logService_.isRunning());
        ASSERT_TRUE(credentials_.isServing());
        // The credential answer names the fake log service's endpoint, so producers send their
        // records there.
        credentials_.answer(200, CredentialService::credentials(logService_.endpoint()));
        tqo::Conf::instance()->os = "win";

        manager_ = std::make_shared<httpmgr::HttpManager>();
        manager_->setClient(std::make_shared<httpmgr::HttpClientCurl>());
        dataSpec_ = std::make_shared<tqo::sls::DataSpec>();
        dataSpec_->common.app_id = "66889";
        conf_ = std::make_shared<tqo::sls::SLSConf>();
        // The token is fetched from the credential service's origin plus tokenPath, and signKey is
        // the same nonprod key the CredentialService member is built with.
        conf_->host = credentials_.origin();
        conf_->tokenPath = "/api/sdk/sls/token";
        conf_->signKey = tqo::Conf::instance()->sign_key_nonprod;
        const auto auth = tqo::sls::SLSClientAuth::instance();
        auth->resetForTesting();
        auth->setHttpManager(manager_);
        auth->setDataSpec(dataSpec_);
        auth->setConf(conf_);
    }
    void TearDown() override {
        timber::Forest::instance().uprootAll();
        ::unsetenv(tqo::sls::kPlainHttpVariable);
    }

    // A client of the kind, set up as the reporter does (without InitClient).
    std::shared_ptr<SLSClient> makeClient(int32_t kind, std::optional<std::string> logstore) {
        // InitHandler runs first, then kind, logstore, spec, conf and journal path are set; no
        // producer exists until the caller runs InitClient. Without a logstore, setLogstore is
        // skipped and the journal is named after "game". For example, "client-sdk" gives
        // "<folder>/client-sdk_log.dat".
        auto client = std::make_shared<SLSClient>();
        client->InitHandler();
        client->kind = kind;
        if (logstore) {
            client->setLogstore(*logstore);
        }
        client->setDataSpec(dataSpec_);
        client->setConf(conf_);
        client->setPersistentFilePath(
            (folder_ / (logstore.value_or("game") + "_log.dat")).string());
        return client;
    }

    std::shared_ptr<timber_test::LogCapture> log_;
    // Each fixture instance gets its own temporary folder, so journal files from one test are
    // never seen by another.
    halvorin_test::TempDir folder_;
    FakeLogService logService_;
    // It is built with the same nonprod sign key that SetUp copies into conf_->signKey.
    CredentialService credentials_{tqo::Conf::instance()->sign_key_nonprod};
    std::shared_ptr<httpmgr::HttpManager> manager_;
    std::shared_ptr<tqo::sls::DataSpec> dataSpec_;
    std::shared_ptr<tqo::sls::SLSConf> conf_;
};

// The tag and record checks below pin the wire format: one event gives one request to "client-sdk"
// with 28 tags and a record of ten contents in a fixed order.
TEST_F(SLSClientTest, EventBecomesOneRecordOfTenFields) {
    dataSpec_->common.gm_openid = "gm";
    const auto client = makeClient(SLSClient::kKindEvents, std::string("client-sdk"));
    client->InitClient();
    ASSERT_TRUE(client->hasProducer());
    // The name holds a tab. The JSON holds an escaped newline and an escaped backslash, plus raw
    // newline and tab bytes spliced in between the two raw literals.
    EXPECT_TRUE(client->ev("revudovide\tinstall", R"({"a":"x\ny","p":"C:\\new","raw":")" +
                                                      std::string("l\nm\tn") + R"("})"));
    ASSERT_TRUE(logService_.waitForAcceptedLogs(1));

    const halvorin_test::LogServiceRequest request = logService_.accepted().front();
    EXPECT_EQ(request.logstore, "client-sdk");
    // These credential values come from CredentialService::credentials, the answer registered in
    // SetUp.
    EXPECT_EQ(request.accessKeyId, "id-1");
    EXPECT_EQ(request.securityToken, "token-1");
    EXPECT_EQ(request.project, "p");
    EXPECT_EQ(request.topic, "dov");
    EXPECT_EQ(request.source, "");
    EXPECT_EQ(request.tags.size(), 28u);
    EXPECT_EQ(request.tags.at("channel_id"), "self-orsand-1");
    EXPECT_EQ(request.tags.at("density_dpi"), "");

    ASSERT_EQ(request.logs.size(), 1u);
    const auto& contents = request.logs[0].contents;
    std::vector<std::string> keys;
    for (const auto& [key, value] : contents) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"seq_id", "app_id", "open_id", "role_id", "server_id",
                                              "gm_openid", "event_time", "event_name",
                                              "custom_content", "sdk_version"}));
    // Content 0 is seq_id and must have the shape of a UUID.
    EXPECT_TRUE(std::regex_match(
        contents[0].second,
        std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    EXPECT_EQ(contents[1].second, "66889");
    EXPECT_EQ(contents[5].second, "gm");
    // Content 6 is event_time in "YYYY-MM-DD hh:mm:ss" form.
    EXPECT_TRUE(
        std::regex_match(contents[6].second, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    // The tab in the event name was sent as a space.
    EXPECT_EQ(contents[7].second, "revudovide install");
    // Escaped and raw breaks become blanks; an escaped backslash stays whole.
    EXPECT_EQ(contents[8].second, R"({"a":"x y","p":"C:\\new","raw":"l m n"})");

    EXPECT_TRUE(log_->hasLine(timber::Verbose, "log_config_pre: logstore=client-sdk"));
    // The success line is written by the producer after the send, so it is polled instead of
    // checked once.
    ASSERT_TRUE(halvorin_test::WaitFor([this] {
        return !log_->startingWith(timber::Debug, "send success, config : client-sdk, result : 0")
                    .empty();
    }));
    client->destroy();
    EXPECT_FALSE(client->hasProducer());
}

// Each row has a client kind and its own logstore, and the credential answer carries
// row.credentialLogstore and "errors". Kind 1 ends in "errors". Kind 2 with an empty credential
// logstore keeps "client-sdk". Kind 3 keeps "client-77" although the credentials say "events".
TEST_F(SLSClientTest, CredentialsChooseTheLogstoreByKind) {
    struct Row {
        const char* name;
        int32_t kind;
        std::optional<std::string> logstore;
        std::string credentialLogstore;
        std::string expected;
    };
    const Row rows[] = {
        {"kind 1 takes the SDK-error logstore", SLSClient::kKindSdkError,
         std::string("client_sdk_error"), "events", "errors"},
        {"kind 2 keeps its name for an empty logstore", SLSClient::kKindEvents,
         std::string("client-sdk"), "", "client-sdk"},
        {"kind 3 never changes its logstore", SLSClient::kKindGame, std::string("client-77"),
         "events", "client-77"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The reset makes each row's client fetch this row's credentials instead of reusing the
        // previous row's.
        tqo::sls::SLSClientAuth::instance()->resetForTesting();
        credentials_.answer(200, CredentialService::credentials(logService_.endpoint(),
                                                                row.credentialLogstore, "errors"));
        // logService_ is shared by all rows and its accepted list only grows, so the checks count
        // from this row's starting size.
        const size_t before = logService_.accepted().size();
        const auto client = makeClient(row.kind, row.logstore);
        client->InitClient();
        client->InitClient();  // a second call creates no second producer
        client->ev("e", "{}");
        ASSERT_TRUE(halvorin_test::WaitFor([&] { return logService_.accepted().size() > before; },
                                           std::chrono::seconds(30)));
        client->destroy();
        const auto accepted = logService_.accepted();
        // Exactly one new request, although InitClient ran twice.
        ASSERT_EQ(accepted.size(), before + 1);
        EXPECT_EQ(accepted.back().logstore, row.expected);
        EXPECT_EQ(accepted.back().logs.size(), 1u);
    }
}

TEST_F(SLSClientTest, RevokedCredentialsAreReplacedByTheNextOnes) {
    // From here the fake service refuses any request that does not carry id-1 and token-1.
    logService_.requireCredentials("id-1", "token-1");
    const auto client = makeClient(SLSClient::kKindEvents, std::string("client-sdk"));
    client->InitClient();
    client->ev("first", "{}");
    ASSERT_TRUE(logService_.waitForAcceptedLogs(1));

    // Revoked: the log service takes only the credentials handed out next.
    nlohmann::json next =
        nlohmann::json::parse(CredentialService::credentials(logService_.endpoint()));
    next["access_key_id"] = "id-2";
    next["security_token"] = "token-2";
    credentials_.answer(200, next.dump());
    logService_.requireCredentials("id-2", "token-2");
    // Requests after this mark belong to the second send.
    const size_t before = logService_.requests().size();
    const auto revoked = std::chrono::steady_clock::now();
    client->ev("second", "{}");
    ASSERT_TRUE(logService_.waitForAcceptedLogs(2, std::chrono::seconds(60)));
    // The elapsed time is only recorded in the test output; no assertion depends on it.
    RecordProperty("seconds_to_the_first_accepted_send",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::steady_clock::now() - revoked)
                                        .count()));
    client->destroy();

    // The old token was reused only within 5 s of its exchange: a refusal
    // refreshes, and the back-off between refusals (0.5, 1, 2, 4 s) lets at
    // most four of them fall into those 5 s, so the refresh after the fifth
    // refusal at the latest made the second exchange. A reuse that extended
    // the 5 s each time went on to the sixth. The send with the new token
    // went next and was taken.
    EXPECT_EQ(credentials_.requests().size(), 2u);
    const auto requests = logService_.requests();
    ASSERT_GT(requests.size(), before + 1);
    EXPECT_LE(requests.size() - before - 1, 5u);
    // Every request after the mark except the last used the old token and got 401.
    for (size_t i = before; i + 1 < requests.size(); ++i) {
        EXPECT_EQ(requests[i].securityToken, "token-1");
        EXPECT_EQ(requests[i].status, 401);
    }
    EXPECT_EQ(requests.back().securityToken, "token-2");
    EXPECT_EQ(requests.back().status, 200);
}

TEST_F(SLSClientTest, TheTokenGoesInClearTextOnlyWhereTestsAllowIt) {
    enum class Form { NO_SCHEME, HTTP };
    struct Row {
        const char* name;
        FakeLogService::Scheme scheme;
        Form form;
        bool plainHttpAllowed;
        bool delivered;
        bool upgraded;  // "the log-service endpoint ... is reached over https" logged
    };
    const Row rows[] = {
        {"no scheme, a TLS service takes the records", FakeLogService::Scheme::HTTPS,
         Form::NO_SCHEME, false, true, false},
        {"no scheme, a plain service never sees the token", FakeLogService::Scheme::HTTP,
         Form::NO_SCHEME, true, false, false},
        {"http, a plain service never sees the token", FakeLogService::Scheme::HTTP, Form::HTTP,
         false, false, true},
        {"http, a TLS service on that port takes the records", FakeLogService::Scheme::HTTPS,
         Form::HTTP, false, true, true},
        {"http where the test setting allows it", FakeLogService::Scheme::HTTP, Form::HTTP, true,
         true, false},
    };
    // The test CA file is set so the client can verify the TLS fake service.
    standin::SetMachineSettingForTesting("ca_file", halvorin_test::TestCaPath());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row sets or clears the variable itself, because SetUp always sets it and an earlier
        // row may have cleared it.
        if (row.plainHttpAllowed) {
            ::setenv(tqo::sls::kPlainHttpVariable, "1", 1);
        } else {
            ::unsetenv(tqo::sls::kPlainHttpVariable);
        }
        // Each row gets its own service, separate from logService_, which is gone when the
        // iteration ends.
        FakeLogService service(row.scheme);
        ASSERT_TRUE(service.isRunning());
        // "https://127.0.0.1:<port>" => "127.0.0.1:<port>" or "http://127.0.0.1:<port>"
        const std::string hostAndPort =
            service.endpoint().substr(service.endpoint().find("://") + 3);
        const std::string endpoint =
            row.form == Form::NO_SCHEME ? hostAndPort : "http://" + hostAndPort;
        tqo::sls::SLSClientAuth::instance()->resetForTesting();
        credentials_.answer(200, CredentialService::credentials(endpoint));
        // The capture keeps lines from earlier rows, so both counts are taken before this row's
        // client runs.
        const size_t failedBefore =
            log_->startingWith(timber::Debug, "send fail, config : client-sdk").size();
        const size_t upgradedBefore =
            log_->startingWith(timber::Warn, "the log-service endpoint " + endpoint).size();
        const auto client = makeClient(SLSClient::kKindEvents, std::string("client-sdk"));
        client->InitClient();
        client->ev("e", "{}");
        // Delivered rows wait for an accepted record; the others wait up to 30 s for this row's
        // send-failure line.
        if (row.delivered) {
            EXPECT_TRUE(service.waitForAcceptedLogs(1));
        } else {
            EXPECT_TRUE(halvorin_test::WaitFor(
                [&] {
                    return log_->startingWith(timber::Debug, "send fail, config : client-sdk")
                               .size() > failedBefore;
                },
                std::chrono::seconds(30)));
        }
        client->destroy();
        // A refused row must leave every request the service saw without a token, and a delivered
        // row must carry token-1.
        for (const halvorin_test::LogServiceRequest& request : service.requests()) {
            EXPECT_EQ(request.securityToken, row.delivered ? "token-1" : "");
        }
        const size_t upgradedAfter =
            log_->startingWith(timber::Warn, "the log-service endpoint " + endpoint).size();
        // The upgrade warning must be new in this row exactly when the row expects it.
        EXPECT_EQ(upgradedAfter > upgradedBefore, row.upgraded);
    }
}

TEST_F(SLSClientTest, RefusedAndLostRecordsAreLogged) {
    // This client never gets InitClient, so it has no producer; ev still returns true but logs
    // "add log error 1", both before and after destroy.
    const auto withoutProducer = makeClient(SLSClient::kKindEvents, std::string("client-sdk"));
    EXPECT_TRUE(withoutProducer->ev("e", "{}"));
    EXPECT_EQ(log_->countLines(timber::Debug, "add log error 1"), 1u);
    withoutProducer->destroy();
    EXPECT_TRUE(withoutProducer->ev("e", "{}"));
    EXPECT_EQ(log_->countLines(timber::Debug, "add log error 1"), 2u);

    // A bad-request answer makes the send fail, and the failure line must carry the error message.
    logService_.setDefaultAnswer(FakeLogService::Answer::BAD_REQUEST);
    const auto client = makeClient(SLSClient::kKindEvents, std::string("client-sdk"));
    client->InitClient();
    client->ev("e", "{}");
    ASSERT_TRUE(halvorin_test::WaitFor(
        [this] {
            return !log_->startingWith(timber::Debug, "send fail, config : client-sdk, result : ")
                        .empty();
        },
        std::chrono::seconds(30)));
    const std::string line =
        log_->startingWith(timber::Debug, "send fail, config : client-sdk, result : ").front();
    EXPECT_NE(line.find(", error message : "), std::string::npos) << line;
    client->destroy();
}

TEST_F(SLSClientTest, FailedCredentialsKeepThePlaceholders) {
    // With an empty host, no credential request is ever made: the auth failure is logged and
    // nothing reaches the log service.
    conf_->host.clear();
    const auto client = makeClient(SLSClient::kKindEvents, std::string("client-sdk"));
    client->InitClient();
    client->ev("e", "{}");
    ASSERT_TRUE(halvorin_test::WaitFor(
        [this] { return log_->hasLine(timber::Verbose, "SLSClientAuth auth not ok"); },
        std::chrono::seconds(30)));
    EXPECT_TRUE(log_->hasLine(timber::Verbose, "invalid auth res"));
    EXPECT_TRUE(credentials_.requests().empty());
    EXPECT_TRUE(logService_.accepted().empty());
    client->destroy();
}

}  // namespace
