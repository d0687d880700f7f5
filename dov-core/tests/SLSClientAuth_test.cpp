/*
 * Checks SLSClientAuth's credential exchange. It signs an SLSAuthReq, posts it through HttpManager
 * to a local CredentialService, checks the answer and reports through a callback. A good result is
 * reused for five seconds, and concurrent callers share one request. Key, signature and
 * credentials must never reach the log. The fixture configures Conf, the service's answer, the
 * manager, DataSpec and SLSConf; freshAuth builds an exchange with no earlier state, and exchange
 * captures the callback's arguments.
 */
#include "tqo/sls/core/SLSClientAuth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "filelog/FileTree.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/Wait.h"
#include "httpmanager/core/HttpClientCurl.h"
#include "httpmanager/core/HttpManager.h"
#include "timber_test/LogCapture.h"
#include "tqo/common/Conf.h"
#include "tqo/sls/core/DataSpec.h"
#include "tqo/sls/core/SLSConf.h"
#include "tqo_test/CredentialService.h"
#include "utils/Text.h"

namespace {

using nlohmann::json;
using tqo::sls::SLSAuthRes;
using tqo::sls::SLSClientAuth;

// Holds every member a send uses, with a null error.
const char kCredentials[] =
    R"({"error":null,"access_key_id":"id-1","access_key_secret":"secret-1",)"
    R"("security_token":"token-1","endpoint":"https://logs","project":"p",)"
    R"("logstore":"client-sdk","sdk_error_logstore":"errors"})";
// Other credentials, complete as well.
const char kOtherCredentials[] =
    R"({"access_key_id":"id-2","access_key_secret":"secret-2","security_token":"token-2",)"
    R"("endpoint":"https://logs","project":"p"})";

class SLSClientAuthTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = timber_test::LogCapture::plantAlone();
        // This value reaches the signed body as os_type.
        tqo::Conf::instance()->os = "win";
        ASSERT_TRUE(service_.isServing());
        // The default answer; tests change it with answer() before an exchange.
        service_.answer(200, kCredentials);
        manager_ = std::make_shared<httpmgr::HttpManager>();
        manager_->setClient(std::make_shared<httpmgr::HttpClientCurl>());
        dataSpec_ = std::make_shared<tqo::sls::DataSpec>();
        dataSpec_->common.app_id = "66889";
        conf_ = std::make_shared<tqo::sls::SLSConf>();
        conf_->host = service_.origin();
        conf_->tokenPath = "/api/sdk/sls/token";
        conf_->signKey = key_;
        conf_->userAgent = "TQR/v1.2.3";
        auth_ = freshAuth();
    }
    void TearDown() override { timber::Forest::instance().uprootAll(); }

    // A new exchange on the fixture's manager, identity and settings.
    std::shared_ptr<SLSClientAuth> freshAuth() const {
        auto auth = std::make_shared<SLSClientAuth>();
        auth->setHttpManager(manager_);
        auth->setDataSpec(dataSpec_);
        auth->setConf(conf_);
        return auth;
    }

    // Runs one exchange: the callback's arguments, or nothing without one.
    std::optional<std::pair<bool, SLSAuthRes>> exchange(SLSClientAuth& auth) {
        std::optional<std::pair<bool, SLSAuthRes>> got;
        // got is returned right after auth returns, so a callback made later would not be seen; no
        // call leaves got empty.
        auth.auth([&got](bool ok, SLSAuthRes result) { got.emplace(ok, std::move(result)); });
        return got;
    }

    // key_ is declared before service_, so it is initialized first and service_ is built with the
    // key already set.
    const std::string key_ = tqo::Conf::instance()->sign_key_nonprod;
    tqo_test::CredentialService service_{key_};
    std::shared_ptr<timber_test::LogCapture> log_;
    std::shared_ptr<httpmgr::HttpManager> manager_;
    std::shared_ptr<tqo::sls::DataSpec> dataSpec_;
    std::shared_ptr<tqo::sls::SLSConf> conf_;
    std::shared_ptr<SLSClientAuth> auth_;
};

// The signing text joins the members in name order as name=value with "&", keeps the empty version
// and puts key last. The whole text is then percent-encoded, turning "=" and "&" into %3D and %26.
// The signature is the upper-case MD5 hex of that encoding.
TEST(SLSAuthReqTest, SigningTextIsEncodedWhole) {
    tqo::sls::SLSAuthReq request;
    request.app_id = 66889;
    request.channel_id = "self-orsand-1";
    request.lang = "en";
    request.nonce_str = "0123456789ABCDEF";
    request.os_type = "win";
    request.key = "k";
    EXPECT_EQ(request.signingText(),
              "app_id=66889&channel_id=self-orsand-1&lang=en&nonce_str=0123456789ABCDEF&"
              "os_type=win&version=&key=k");
    const std::string encoded = n11::UrlEncode(request.signingText(), "");
    EXPECT_EQ(encoded.rfind("app_id%3D66889%26channel_id%3Dself-orsand-1%26lang%3Den%26"
                            "nonce_str%3D0123456789ABCDEF%26os_type%3Dwin%26version%3D%26key%3D",
                            0),
              0u);
    EXPECT_EQ(request.computeSignature(), n11::ToUpper(n11::Md5Hex(encoded)));
    // The digest as the credential service computes it on its side.
    EXPECT_EQ(request.computeSignature(), "267FFA86A9916174EF46F2B8E0EB90C4");

    // sign makes a fresh 16-character nonce of digits and capital letters and stores the
    // signature; it fails when app_id is 0.
    ASSERT_TRUE(request.sign());
    EXPECT_EQ(request.nonce_str.size(), 16u);
    EXPECT_EQ(request.nonce_str.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
              std::string::npos);
    EXPECT_EQ(request.signature, request.computeSignature());
    request.app_id = 0;
    EXPECT_FALSE(request.sign());
}

TEST(CredentialServiceTest, ChecksSignaturesAsTheKnownVectorsSay) {
    // Signatures computed with Python's urllib.parse.quote(safe="-_.~") and
    // hashlib.md5, apart from both the product and the service.
    tqo_test::CredentialService service("0123456789abcdef0123456789abcdef");
    const json first = {{"app_id", 66889},       {"channel_id", "self-orsand-1"},
                        {"lang", "en"},          {"nonce_str", "0123456789ABCDEF"},
                        {"os_type", "win"},      {"version", ""},
                        {"key", "ignored here"}, {"sign", "E764970FE2AAB558E17F4CB67C412C79"}};
    json second = first;
    second["lang"] = "pt_BR";
    second["nonce_str"] = "Z9Y8X7W6V5U4T3S2";
    // This version holds characters that must be encoded: a space, a slash, a two-byte UTF-8
    // letter and "+", plus "~", which stays as it is.
    second["version"] = "1.0 beta/\xC3\xA9+~";
    second["sign"] = "F1F308B325C7573E55B81FD22597BB22";
    struct Row {
        const char* name;
        json body;
        bool signedWithOurKey;
    };
    const auto changed = [](json body, const char* name, const json& value) {
        body[name] = value;
        return body;
    };
    // A changed member, a signature in lower case, app_id as text or no signature at all must each
    // fail the check.
    const Row rows[] = {
        {"plain members", first, true},
        {"members to encode", second, true},
        {"a member changed", changed(first, "lang", "de"), false},
        {"the signature in lower case", changed(first, "sign", "e764970fe2aab558e17f4cb67c412c79"),
         false},
        {"the application id as text", changed(first, "app_id", "66889"), false},
        {"no signature", changed(first, "sign", nullptr), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(service.isSignedWithOurKey(row.body.dump()), row.signedWithOurKey);
    }
    // The same body, checked with another key, fails.
    EXPECT_FALSE(tqo_test::CredentialService("fedcba9876543210fedcba9876543210")
                     .isSignedWithOurKey(first.dump()));
}

TEST_F(SLSClientAuthTest, SignedRequestAndStoredCredentials) {
    const auto got = exchange(*auth_);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->first);
    EXPECT_EQ(got->second.access_key_id, "id-1");
    EXPECT_EQ(got->second.security_token, "token-1");
    EXPECT_EQ(got->second.sdk_error_logstore, "errors");

    ASSERT_EQ(service_.requests().size(), 1u);
    const tqo_test::CredentialService::Request request = service_.requests().back();
    EXPECT_TRUE(service_.isSignedWithOurKey(request.body));
    const json body = json::parse(request.body);
    std::vector<std::string> names;
    for (auto it = body.begin(); it != body.end(); ++it) {
        names.push_back(it.key());
    }
    // Member names come out in sorted order, the same order the signing text uses.
    EXPECT_EQ(names, (std::vector<std::string>{"app_id", "channel_id", "key", "lang", "nonce_str",
                                               "os_type", "sign", "version"}));
    // app_id is sent as a number, not as text.
    EXPECT_EQ(request.body.rfind(R"({"app_id":66889,)", 0), 0u);
    EXPECT_EQ(body["os_type"], "win");
    EXPECT_EQ(body["lang"], "en");
    EXPECT_EQ(request.headers.at("User-Agent"), "TQR/v1.2.3");
    EXPECT_EQ(request.headers.at("Content-Type"), "application/json; charset=utf-8");
    // Content-Length must equal the body's size in bytes.
    EXPECT_EQ(request.headers.at("Content-Length"), std::to_string(request.body.size()));

    // Neither the key, the signature nor the credentials reach the log.
    EXPECT_EQ(log_->startingWith(timber::Verbose, "sls auth = ").size(), 1u);
    EXPECT_EQ(log_->startingWith(timber::Verbose, "authVo = ").size(), 1u);
    for (const std::string& secret :
         {key_, body["sign"].get<std::string>(), std::string("secret-1"), std::string("token-1")}) {
        EXPECT_FALSE(log_->mentions(secret)) << secret;
    }
}

TEST_F(SLSClientAuthTest, ResultIsReusedWithinFiveSeconds) {
    ASSERT_TRUE(exchange(*auth_).has_value());
    service_.answer(200, kOtherCredentials);
    // Within five seconds the stored result is handed out: still id-1, with no new request.
    const auto again = exchange(*auth_);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->first);
    EXPECT_EQ(again->second.access_key_id, "id-1");
    EXPECT_EQ(service_.requests().size(), 1u);
    EXPECT_TRUE(log_->hasLine(timber::Verbose, "reuse auth res"));

    // Producers that refresh together share one request.
    auto fresh = freshAuth();
    std::atomic<int> granted{0};
    std::vector<std::thread> producers;
    // Four threads call auth at once on an exchange with nothing stored.
    for (int i = 0; i < 4; ++i) {
        producers.emplace_back(
            [&] { fresh->auth([&granted](bool ok, SLSAuthRes) { granted += ok ? 1 : 0; }); });
    }
    for (std::thread& producer : producers) {
        producer.join();
    }
    EXPECT_EQ(granted.load(), 4);
    // One request from the first exchange plus a single one shared by all four producers.
    EXPECT_EQ(service_.requests().size(), 2u);
}

TEST_F(SLSClientAuthTest, AnswersDecideTheCallback) {
    // kCredentials with one member changed (null removes it).
    const auto changed = [](const char* name, const json& value) {
        json answer = json::parse(kCredentials);
        if (value.is_null()) {
            answer.erase(name);
        } else {
            answer[name] = value;
        }
        return answer.dump();
    };
    struct Row {
        const char* name;
        int status;
        std::string answer;
        bool called;
        bool ok;
        std::string accessKeyId;
    };
    // Per the rows, success needs string, non-empty access_key_id, access_key_secret,
    // security_token, endpoint and project, and a string logstore. An error object with a nonzero
    // code, a result envelope, status 500 or non-JSON text means no callback at all. An error with
    // code 0 still needs the credentials.
    const Row rows[] = {
        {"credentials with a null error", 200, kCredentials, true, true, "id-1"},
        {"credentials without an error", 200, changed("error", nullptr), true, true, "id-1"},
        {"an empty object", 200, "{}", true, false, ""},
        {"only an access key id", 200, R"({"access_key_id":"id-3"})", true, false, ""},
        {"no project", 200, changed("project", nullptr), true, false, ""},
        {"an empty security token", 200, changed("security_token", ""), true, false, ""},
        {"an empty endpoint", 200, changed("endpoint", ""), true, false, ""},
        {"a token that is a number", 200, changed("security_token", 7), true, false, ""},
        {"an endpoint that is a number", 200, changed("endpoint", 5), true, false, ""},
        // Only the members that a send uses decide.
        {"an unused member of the wrong type", 200, changed("expiration_seconds", "soon"), true,
         true, "id-1"},
        {"an expiry that is a number", 200, changed("expiration", 3600), true, true, "id-1"},
        {"a logstore that is a number", 200, changed("logstore", 5), true, false, ""},
        {"an access key id that is an object", 200, changed("access_key_id", json::object()), true,
         false, ""},
        {"error with code and msg", 200, R"({"error":{"code":1001,"msg":"denied"}})", false, false,
         ""},
        {"error with code and message", 200, R"({"error":{"code":3,"message":"m"}})", false, false,
         ""},
        {"result envelope with a code", 200, R"({"result":{"code":5,"msg":"m"}})", false, false,
         ""},
        {"error object with code 0 and no credentials", 200,
         R"({"error":{"code":0,"msg":"ok"},"access_key_id":"x"})", true, false, ""},
        {"server error", 500, kCredentials, false, false, ""},
        {"not JSON", 200, "<html>", false, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto auth = freshAuth();
        service_.answer(row.status, row.answer);
        const auto got = exchange(*auth);
        ASSERT_EQ(got.has_value(), row.called);
        if (got) {
            EXPECT_EQ(got->first, row.ok);
            EXPECT_EQ(got->second.access_key_id, row.accessKeyId);
        }
        // The semaphore is free again and a failure left nothing to reuse.
        const size_t before = service_.requests().size();
        // After a success the second call is served from the stored result; after a failure it
        // sends a new request.
        static_cast<void>(exchange(*auth));
        EXPECT_EQ(service_.requests().size(), before + (row.ok ? 0 : 1));
    }
}

TEST_F(SLSClientAuthTest, ReuseEndsFiveSecondsAfterTheExchange) {
    ASSERT_TRUE(exchange(*auth_)->first);
    service_.answer(200, kOtherCredentials);
    // Asked again and again, the first result is handed out until its time
    // is up, and then the service is asked again.
    size_t reuses = 0;
    // Polls for up to 60 seconds, counting each answer of id-1 until id-2 appears. Exactly two
    // requests show that every call before the five seconds were up was served from the stored
    // result.
    ASSERT_TRUE(halvorin_test::WaitFor(
        [&] {
            const auto got = exchange(*auth_);
            if (got && got->second.access_key_id == "id-1") {
                ++reuses;
            }
            return got && got->second.access_key_id == "id-2";
        },
        std::chrono::seconds(60)));
    EXPECT_GT(reuses, 0u);
    EXPECT_EQ(service_.requests().size(), 2u);
}

TEST_F(SLSClientAuthTest, MissingPartsEndTheExchangeEarly) {
    // An empty app_id, one that is not a number ("66889x") or an empty host each get a false
    // callback without any request.
    dataSpec_->common.app_id = "";
    const auto invalid = exchange(*auth_);
    ASSERT_TRUE(invalid.has_value());
    EXPECT_FALSE(invalid->first);
    EXPECT_TRUE(log_->hasLine(timber::Verbose, "invalid auth res"));

    dataSpec_->common.app_id = "66889x";
    EXPECT_FALSE(exchange(*auth_)->first);
    dataSpec_->common.app_id = "66889";
    conf_->host.clear();
    EXPECT_FALSE(exchange(*auth_)->first);
    EXPECT_EQ(service_.requests().size(), 0u);

    // After the fixture drops its conf or its manager, auth makes no callback and sends nothing.
    conf_.reset();
    EXPECT_FALSE(exchange(*auth_).has_value());
    manager_.reset();
    EXPECT_FALSE(exchange(*auth_).has_value());
    EXPECT_EQ(service_.requests().size(), 0u);
}

TEST_F(SLSClientAuthTest, UnusedMembersOfAnotherTypeAreIgnoredAndSaidOnce) {
    json answer = json::parse(kCredentials);
    // Neither member is used by a send; they keep their defaults ("" and 0), and a single Warn
    // line names each with its JSON type.
    answer["expiration"] = 3600;
    answer["expiration_utc"] = "tomorrow";
    service_.answer(200, answer.dump());
    const auto got = exchange(*auth_);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->first);
    EXPECT_EQ(got->second.security_token, "token-1");
    EXPECT_EQ(got->second.expiration, "");
    EXPECT_EQ(got->second.expiration_utc, 0);
    const std::vector<std::string> said =
        log_->startingWith(timber::Warn, "the credential answer's members of another type");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("expiration (number)"), std::string::npos) << said[0];
    EXPECT_NE(said[0].find("expiration_utc (string)"), std::string::npos) << said[0];
}

TEST_F(SLSClientAuthTest, NoAnswerTextReachesTheLogFile) {
    // The log file at its most verbose level.
    halvorin_test::TempDir logs;
    // A file log at the most verbose level catches anything the capture alone might not show.
    auto file = std::make_shared<timber::FileTree>();
    file->setLogLevel("verbose");
    file->setLogDirPath(logs.path().string() + "/", "nsis_");
    timber::Forest::instance().plant("file", file);

    const std::string token = "TOKEN-7f3a9c";
    const std::string secret = "SECRET-51d0e2";
    const std::string whole = R"({"access_key_id":"id-9","access_key_secret":")" + secret +
                              R"(","security_token":")" + token +
                              R"(","endpoint":"https://logs","project":"p"})";
    const auto replaced = [&whole](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Row {
        const char* name;
        int status;
        std::string answer;
        bool ok;
    };
    const Row rows[] = {
        {"cut inside the token", 200, whole.substr(0, whole.find(token) + 8), false},
        {"cut inside the secret", 200, whole.substr(0, whole.find(secret) + 9), false},
        {"a raw control character in the secret", 200,
         replaced(secret, "SECRET-\x01" + secret.substr(7)), false},
        {"a raw line break in the token", 200, replaced(token, "TOKEN-\n" + token.substr(6)),
         false},
        {"a raw tab after the token", 200, replaced(token + "\"", token + "\t\""), false},
        {"the token in a number", 200, replaced("\"" + token + "\"", "7" + token), false},
        {"cut inside the token, with an error status", 500, whole.substr(0, whole.find(token) + 8),
         false},
        {"whole, with an error status", 503, whole, false},
        {"the secret in the message of a refusal", 200,
         R"({"error":{"code":7,"msg":")" + secret + R"("}})", false},
        {"the token in an unused member of another type", 200,
         replaced(R"("project":"p")", R"("project":"p","expiration":[")" + token + R"("])"), true},
        {"the secret as a used member of another type", 200,
         replaced(R"("project":"p")", R"("project":["p",")" + secret + R"("])"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto auth = freshAuth();
        service_.answer(row.status, row.answer);
        const auto got = exchange(*auth);
        EXPECT_EQ(got.has_value() && got->first, row.ok);
    }
    // A parse failure is told by its kind, position and the answer's length.
    const std::string cutLength = std::to_string(whole.find(token) + 8);
    const std::string notJson = "the credential answer is not JSON: JSON parse error 101 at ";
    EXPECT_TRUE(log_->hasLine(timber::Error, notJson + "the end of " + cutLength + " bytes"));
    // This line comes from a full-length answer whose bad byte lies inside it, given by position
    // and total length.
    EXPECT_TRUE(log_->hasLine(timber::Error, notJson + "byte 53 of 133 bytes"));

    // The file tree is uprooted first, so it has let go of its files before they are read.
    timber::Forest::instance().uprootAll();
    std::string written;
    for (const auto& entry : std::filesystem::directory_iterator(logs.path())) {
        written += halvorin_test::ReadFile(entry.path());
    }
    EXPECT_NE(written.find("authVo = "), std::string::npos);
    // Only the prefixes are searched, so even a cut-off fragment of the token or secret would be
    // found.
    for (const std::string& quoted : {std::string("TOKEN-"), std::string("SECRET-")}) {
        const size_t at = written.find(quoted);
        EXPECT_EQ(at, std::string::npos)
            << quoted << " in: " << written.substr(at == std::string::npos ? 0 : at, 200);
    }
}

}  // namespace
